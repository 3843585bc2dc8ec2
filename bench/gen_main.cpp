// ach_bench_gen ENTRIES OUT: writes a valid PPD file of ENTRIES entries to OUT.
#include "ppd_gen.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv) {
  // A wrong argument count exits with 2, kept apart from 1 for a failed generation or write.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ENTRIES OUT\n", argv[0]);
    return 2;
  }
  try {
    bench::PpdOptions o;
    o.entries = std::strtoull(argv[1], nullptr, 10);
    std::string text = bench::generatePpd(o);
    std::FILE *f = std::fopen(argv[2], "wb");
    // A short write or a failing fclose, which flushes buffered bytes, also counts as failure;
    // perror reports errno against the output path.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    std::printf("%zu bytes\n", text.size());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
