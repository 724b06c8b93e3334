// Entry point of the basic command (placeholder until the driver lands).
#include <cstdio>
int main() { std::fputs("basic: driver not built yet\n", stderr); return 1; }
