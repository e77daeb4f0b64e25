// The library's machine code: no fused multiply-add anywhere, and AVX instructions only in
// the AVX2 fast paths, so that the other paths run on any x86-64 processor.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

#if defined(__linux__)
// objdump's disassembly of the library, or empty when objdump cannot be run.
std::string disassembly() {
  std::string text;
  FILE* pipe = popen("objdump -d --no-show-raw-insn '" NET_LIBRARY_FILE "' 2>/dev/null", "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  return pclose(pipe) == 0 ? text : std::string();
}

struct ObjectCode {
  std::map<std::string, int> mnemonics;  // how often each occurs
  bool uses_ymm = false;                 // some instruction works on 256-bit registers
};

// The instructions of every object file of the archive.
std::map<std::string, ObjectCode> code_by_object(const std::string& text) {
  std::map<std::string, ObjectCode> result;
  std::string object;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t format = line.find(":     file format");
    if (format != std::string::npos) {
      object = line.substr(0, format);
      continue;
    }
    // Instruction lines: "  address:\tmnemonic operands".
    const std::size_t tab = line.find(":\t");
    if (tab == std::string::npos || line.empty() || line[0] != ' ') continue;
    const std::size_t from = tab + 2;
    const std::size_t to = line.find_first_of(" \t", from);
    ObjectCode& code = result[object];
    code.mnemonics[line.substr(from, to == std::string::npos ? std::string::npos : to - from)]++;
    code.uses_ymm = code.uses_ymm || line.find("%ymm", from) != std::string::npos;
  }
  return result;
}

bool is_fused_multiply_add(const std::string& m) {
  return m.rfind("vfmadd", 0) == 0 || m.rfind("vfmsub", 0) == 0 || m.rfind("vfnmadd", 0) == 0 ||
         m.rfind("vfnmsub", 0) == 0;
}

bool is_avx2_object(const std::string& object) {
  return object.find("_avx2.cpp.o") != std::string::npos;
}
#endif

}  // namespace

TEST(MachineCode, NoFusedMultiplyAddAndAvxOnlyInTheAvx2Paths) {
#if defined(__linux__)
  const std::string text = disassembly();
  if (text.empty()) GTEST_SKIP() << "objdump is not available";
  const auto objects = code_by_object(text);
  int avx2_objects = 0;
  for (const auto& [object, code] : objects) {
    for (const auto& [mnemonic, count] : code.mnemonics) {
      EXPECT_FALSE(is_fused_multiply_add(mnemonic))
          << object << ": " << count << " × " << mnemonic;
      // Every VEX-encoded instruction is spelled with a leading v; legacy SSE never is.
      if (!is_avx2_object(object)) {
        EXPECT_NE(mnemonic[0], 'v') << object << " is built for any x86-64 but has " << mnemonic;
      }
    }
    if (is_avx2_object(object)) {
      ++avx2_objects;
      EXPECT_TRUE(code.uses_ymm) << object << " has no 256-bit instruction";
    }
  }
  EXPECT_EQ(avx2_objects, 4) << "the AVX2 files of conv, relu, pool and fc";
#else
  GTEST_SKIP() << "reads the library with objdump, on Linux";
#endif
}
