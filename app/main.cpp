// Program entry. The application shell and front end are not built yet; until they are, the
// program says so and exits.
#include <cstdio>

int main() {
    std::printf("Vyrdan Annals: the front end is not built yet; run scripts/test.sh to exercise the "
                "emulation cores and engine.\n");
    return 0;
}
