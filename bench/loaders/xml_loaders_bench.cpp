// The XML loaders on the hardest files just under the size bound: one element after another with
// as many attributes as allowed, many small entries, deep nesting, and the refusal of a file of one
// element with a hundred thousand attributes on its start or its closing tag (which took 30-40 s
// to load as a settings file, and up to 25 s as a string table or layout). Each load should stay
// well under half a second.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/loaders/LoaderBenchSupport.h"
#include "game/services/ControlsLayout.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"

namespace {

enum Shape { ManyAttributes, ManyElements, DeepNesting, OneHugeElement, OneHugeClosingTag };

// A document of the root element given, close to the bound.
std::string document(Shape shape, const std::string& root, const std::string& element) {
    const size_t room = vy::kXmlFileSizeLimit - 64;
    std::string text = "<" + root + ">";
    switch (shape) {
        case ManyAttributes: {
            std::string one = "<" + element + " key=\"k\" name=\"n\"";
            for (int i = 2; i < vy::kXmlAttributeLimit; ++i) one += " a" + std::to_string(i) + "=\"\"";
            one += ">1</" + element + ">";
            while (text.size() + one.size() < room) text += one;
            break;
        }
        case ManyElements:
            for (int i = 0; text.size() < room; ++i)
                text += "<" + element + " key=\"k" + std::to_string(i) + "\" name=\"n" + std::to_string(i) + "\">" +
                        std::to_string(i) + "</" + element + ">";
            break;
        case DeepNesting:
            while (text.size() < room) text += "<a>";
            break;
        case OneHugeElement:
            text += "<" + element;
            for (int i = 0; text.size() < room; ++i) text += " a" + std::to_string(i) + "=\"\"";
            text += "/>";
            break;
        case OneHugeClosingTag:
            // The reader takes attributes on a closing tag too (30 s as a settings file).
            text += "<" + element + ">1</" + element;
            for (int i = 0; text.size() < room; ++i) text += " a" + std::to_string(i) + "=\"\"";
            text += ">";
            break;
    }
    return text + "</" + root + ">";
}

const char* const kShapeNames[] = {"many attributes", "many elements", "deep nesting", "one huge element",
                                   "one huge closing tag"};

using vybench::Quiet;
using vybench::timeFreshLoads;
using vybench::write;

std::string scratch() { return vybench::scratchFolder("vybench", vybench::UserFolders::Kept); }

void BM_SettingsLoad(benchmark::State& state) {
    Quiet quiet;
    const Shape shape = Shape(state.range(0));
    const std::string text = document(shape, "settings", "integer");
    const std::string path = scratch() + "/settings.xml";
    timeFreshLoads(state, path, text, [&] {
        vy::UserDefaults store(path);
        benchmark::DoNotOptimize(store.contains("k"));
    });
    state.SetLabel(kShapeNames[shape]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SettingsLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_StringTableLoad(benchmark::State& state) {
    Quiet quiet;
    const Shape shape = Shape(state.range(0));
    const std::string text = document(shape, "resources", "string");
    write(scratch() + "/translations/yq_strings_en.xml", text);
    for (auto _ : state) benchmark::DoNotOptimize(StringsLoader::getInstance()->loadFile("strings_en.xml"));
    state.SetLabel(kShapeNames[shape]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StringTableLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_LayoutLoad(benchmark::State& state) {
    Quiet quiet;
    const Shape shape = Shape(state.range(0));
    const std::string text = document(shape, "layout", "item");
    write(scratch() + "/layout_bench.xml", text);
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
    for (auto _ : state) {
        ControlsLayout layout;
        benchmark::DoNotOptimize(layout.load("layout_bench.xml", false));
    }
    state.SetLabel(kShapeNames[shape]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LayoutLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
