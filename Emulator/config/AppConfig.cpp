/*
 * Creates the one AppConfig on first use and returns its address on every call.
 */
#include "Emulator/config/AppConfig.h"

AppConfig* AppConfig::getInstance() {
    static AppConfig instance;
    return &instance;
}
