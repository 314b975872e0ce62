// The XML loaders on files of 1 MiB whose one value is character references that do not end:
// "&#" again and again with no ";", the same with "&#x", and "&#Z" again and again before one ";"
// at the end. The XML reader looks for the ";" of each reference to the end of the value, so such
// a file held the start for seconds (2.5-4.5 s as a settings file, an old settings file, a string
// table, a layout or a property list). Valid references, "&#65;" again and again, are the measure
// of a file that loads, and the same with one "&#" at the end of the longest refusal. Each load or
// refusal should stay well under half a second.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/loaders/LoaderBenchSupport.h"
#include "engine/base/GxUserDefault.h"
#include "game/services/ControlsLayout.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"

namespace {

enum Variant { Unterminated, UnterminatedHex, NotDigitsBeforeOneEnd, Valid, ValidThenUnterminated };
const char* const kVariantNames[] = {"&# without ;", "&#x without ;", "&#Z... then one ;", "&#65; (valid)",
                                     "&#65;... then &# at the end"};

// A document of the root given whose one element of the name given holds the references, so that
// the whole file is just under the bound.
std::string document(Variant variant, const std::string& open, const std::string& close) {
    const char* repeated[] = {"&#", "&#x", "&#Z", "&#65;", "&#65;"};
    const std::string unit = repeated[variant];
    std::string value;
    const size_t room = vy::kXmlFileSizeLimit - open.size() - close.size() - 8;
    while (value.size() + unit.size() <= room) value += unit;
    if (variant == NotDigitsBeforeOneEnd) value += ";";
    if (variant == ValidThenUnterminated) value += "&#";
    return open + value + close;
}

using vybench::Quiet;
using vybench::timeFreshLoads;
using vybench::write;

// The configuration and caches folders are in the run's folder too.
std::string scratch() { return vybench::scratchFolder("vybench-refs", vybench::UserFolders::InScratch); }

void label(benchmark::State& state, size_t bytes) {
    state.SetLabel(kVariantNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_SettingsWithReferences(benchmark::State& state) {
    const std::string text =
        document(Variant(state.range(0)), "<settings version=\"1\"><string key=\"k\">", "</string></settings>");
    const std::string path = scratch() + "/settings.xml";
    Quiet quiet;
    timeFreshLoads(state, path, text, [&] {
        vy::UserDefaults store(path);
        benchmark::DoNotOptimize(store.contains("k"));
    });
    label(state, text.size());
}
BENCHMARK(BM_SettingsWithReferences)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The old settings file is read at the first access of the settings after it appears.
void BM_OldSettingsWithReferences(benchmark::State& state) {
    const std::string text =
        document(Variant(state.range(0)), "<userDefaultRoot><k>", "</k></userDefaultRoot>");
    scratch();
    g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
    const std::string path = g2d::GxUserDefault::getOldXmlFilePath();
    vy::makeFolders(vy::cachesFolder());
    Quiet quiet;
    timeFreshLoads(state, path, text, [&] { benchmark::DoNotOptimize(settings->getIntegerForKey("bench", 0)); });
    label(state, text.size());
}
BENCHMARK(BM_OldSettingsWithReferences)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_StringTableWithReferences(benchmark::State& state) {
    const std::string text =
        document(Variant(state.range(0)), "<resources><string name=\"title\">", "</string></resources>");
    write(scratch() + "/translations/yq_strings_en.xml", text);
    Quiet quiet;
    for (auto _ : state) benchmark::DoNotOptimize(StringsLoader::getInstance()->loadFile("strings_en.xml"));
    label(state, text.size());
}
BENCHMARK(BM_StringTableWithReferences)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_LayoutWithReferences(benchmark::State& state) {
    const std::string text = document(Variant(state.range(0)), "<layout><item>", "</item></layout>");
    write(scratch() + "/layout_refs.xml", text);
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
    Quiet quiet;
    for (auto _ : state) {
        ControlsLayout layout;
        benchmark::DoNotOptimize(layout.load("layout_refs.xml", false));
    }
    label(state, text.size());
}
BENCHMARK(BM_LayoutWithReferences)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_PropertyListWithReferences(benchmark::State& state) {
    const std::string text =
        document(Variant(state.range(0)), "<plist><dict><key>k</key><string>", "</string></dict></plist>");
    const std::string path = scratch() + "/refs.plist";
    write(path, text);
    Quiet quiet;
    for (auto _ : state) {
        vy::PlistValue value;
        benchmark::DoNotOptimize(vy::readPropertyList(path, &value));
    }
    label(state, text.size());
}
BENCHMARK(BM_PropertyListWithReferences)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
