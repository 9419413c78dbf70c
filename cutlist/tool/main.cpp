#include <cstdio>

int main() {
    std::fputs("detalex-cut: not built yet\n", stderr);
    return 1;
}
