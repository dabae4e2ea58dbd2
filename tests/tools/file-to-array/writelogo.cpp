// Writes the input of the generated-array test: every byte value, then a partial line.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file)
        return 1;
    for (int i = 0; i < 256 + 17; ++i)
        std::fputc(i & 0xFF, file);
    return std::fclose(file) == 0 ? 0 : 1;
}
