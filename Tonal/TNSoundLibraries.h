// The sound libraries' own messages. With no sound device (a server, a fresh root) ALSA and
// OpenAL Soft print their failures to open it on the terminal at every attempt; at the default
// log level they are kept quiet and the program says it in one line of its own. At the debug
// level the libraries speak as usual.
#pragma once

namespace Tonal {

// Quiets ALSA's error output and OpenAL Soft's log, unless the debug level is on or the user set
// OpenAL Soft's log level. Runs once, whoever calls it: before the first OpenAL call of the
// process (it also runs as this library's objects are loaded) and before an output is opened.
void TNQuietSoundLibraries();

// The program's one line for a sound output that cannot be opened, said once per run whichever
// output (the music and menu sounds, the game's sound) fails first.
void TNReportNoSoundDevice(const char* detail);

}  // namespace Tonal
