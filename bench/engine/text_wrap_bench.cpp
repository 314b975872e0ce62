// Wrapping one long line of text by character at a narrow width: the rule itself over fixed
// advances, and a whole text picture rendered with a real font. Both should grow linearly with
// the text (8,000 characters at width 100 once took about 10 s).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/platform/linux/GxImageText.h"
#include "engine/renderer/GxImage.h"

namespace {

std::string longLine(size_t length) {
    std::string text;
    const char* words = "Score bonus stage ";
    for (size_t i = 0; i < length; ++i) text += words[i % 18];
    return text;
}

void BM_WrapTextByCharacter(benchmark::State& state) {
    const std::string line = longLine(static_cast<size_t>(state.range(0)));
    const std::vector<uint32_t> text(line.begin(), line.end());
    auto advance = [](uint32_t c) { return c == ' ' ? 3.5f : 7.25f; };
    for (auto _ : state) benchmark::DoNotOptimize(g2d::wrapTextByCharacter(text, 100, advance));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapTextByCharacter)->RangeMultiplier(4)->Range(500, 32000)->Complexity();

void BM_RenderWrappedText(benchmark::State& state) {
    const std::string text = longLine(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        g2d::GxImage* image = new g2d::GxImage();
        if (!image->initWithString(text.c_str(), 100, 0, g2d::kGxAlignTopLeft, "DejaVu Sans", 12))
            state.SkipWithError("the text was not rendered");
        image->release();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderWrappedText)->RangeMultiplier(4)->Range(500, 8000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
