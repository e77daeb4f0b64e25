// The library's machine code: no fused multiply-add anywhere (x86 or 64-bit ARM), and on x86
// AVX instructions only in the AVX2 and AVX-512F fast paths, 512-bit registers and opmasks
// only in the AVX-512F ones, and SSSE3 and SSE4.1 instructions only in the SIMD128 ones, so
// that the other paths run on any x86-64 processor (and the AVX2 ones on any with AVX2).
// Functions of those files that other files may share (inline functions of the headers, kept
// out of line in unoptimised builds) must not use them either: the linker keeps any one copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

#if defined(__linux__)
// objdump's disassembly of the library, or empty when objdump cannot be run.
std::string disassembly() {
  std::string text;
  FILE* pipe = popen("'" NET_OBJDUMP "' -d -C --no-show-raw-insn '" NET_LIBRARY_FILE "' 2>/dev/null",
                     "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  return pclose(pipe) == 0 ? text : std::string();
}

struct ObjectCode {
  std::map<std::string, int> mnemonics;  // how often each occurs
  bool uses_ymm = false;                 // some instruction works on 256-bit registers
  std::string avx512_instruction;        // the first on 512-bit or opmask registers, if any
  // Functions other files may share, each with its first VEX instruction.
  std::map<std::string, std::string> shared_avx;
  // Functions other files may share, each with its first SSSE3 or SSE4.1 instruction.
  std::map<std::string, std::string> shared_sse41;
};

// SSSE3's and SSE4.1's instructions (legacy encoding), which x86-64's baseline lacks.
bool is_ssse3_or_sse41(const std::string& m) {
  for (const char* name :
       {"pshufb", "phaddw", "phaddd", "phaddsw", "phsubw", "phsubd", "phsubsw", "pmaddubsw",
        "pmulhrsw", "psignb", "psignw", "psignd", "pabsb", "pabsw", "pabsd", "palignr",
        "blendps", "blendpd", "blendvps", "blendvpd", "pblendvb", "pblendw", "dpps", "dppd",
        "extractps", "insertps", "movntdqa", "mpsadbw", "packusdw", "pcmpeqq", "pextrb",
        "pextrd", "pextrq", "pinsrb", "pinsrd", "pinsrq", "pmaxsb", "pmaxsd", "pmaxud",
        "pmaxuw", "pminsb", "pminsd", "pminud", "pminuw", "phminposuw", "pmuldq", "pmulld",
        "ptest", "roundps", "roundpd", "roundss", "roundsd"})
    if (m == name) return true;
  return m.rfind("pmovsx", 0) == 0 || m.rfind("pmovzx", 0) == 0;
}

// Functions only a SIMD128 file can have: its entry points, its own helpers, SIMDe's.
bool is_simd128_only(const std::string& function) {
  return function.find("(anonymous namespace)") != std::string::npos ||
         function.find("_simd128(") != std::string::npos ||
         function.find("simd128::") != std::string::npos || function.rfind("simde_", 0) == 0;
}

// Functions only an AVX2 or AVX-512F file can have: its entry points, its own helpers,
// SIMDe's (in the emulated AVX-512F build).
bool is_avx2_only(const std::string& function) {
  return function.find("(anonymous namespace)") != std::string::npos ||
         function.find("_avx2(") != std::string::npos ||
         function.find("avx2::") != std::string::npos ||
         function.find("_avx512(") != std::string::npos ||
         function.find("avx512::") != std::string::npos || function.rfind("simde_", 0) == 0;
}

// The instructions of every object file of the archive.
std::map<std::string, ObjectCode> code_by_object(const std::string& text) {
  std::map<std::string, ObjectCode> result;
  std::string object, function;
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
    // Function lines: "address <name>:".
    if (!line.empty() && line[0] != ' ' && line.size() > 2 && line.back() == ':' &&
        line.find(" <") != std::string::npos) {
      function = line.substr(line.find(" <") + 2);
      function.resize(function.size() - 2);
      continue;
    }
    // Instruction lines: "  address:\tmnemonic operands".
    const std::size_t tab = line.find(":\t");
    if (tab == std::string::npos || line.empty() || line[0] != ' ') continue;
    const std::size_t from = tab + 2;
    const std::size_t to = line.find_first_of(" \t", from);
    ObjectCode& code = result[object];
    const std::string mnemonic =
        line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    code.mnemonics[mnemonic]++;
    code.uses_ymm = code.uses_ymm || line.find("%ymm", from) != std::string::npos;
    // Opmask registers are %k0 to %k7; kmov, kand, ... name them too.
    if (code.avx512_instruction.empty() &&
        (line.find("%zmm", from) != std::string::npos || line.find("%k", from) != std::string::npos ||
         mnemonic[0] == 'k'))
      code.avx512_instruction = line.substr(from);
    if (mnemonic[0] == 'v' && !is_avx2_only(function) && code.shared_avx.count(function) == 0)
      code.shared_avx[function] = mnemonic;
    if (is_ssse3_or_sse41(mnemonic) && !is_simd128_only(function) &&
        code.shared_sse41.count(function) == 0)
      code.shared_sse41[function] = mnemonic;
  }
  return result;
}

// x86 FMA3 and FMA4; ARM's scalar fmadd family and vector fmla, fmls.
bool is_fused_multiply_add(const std::string& m) {
  for (const char* prefix : {"vfmadd", "vfmsub", "vfnmadd", "vfnmsub", "fmadd", "fmsub", "fnmadd",
                             "fnmsub", "fmla", "fmls"})
    if (m.rfind(prefix, 0) == 0) return true;
  return false;
}

#if defined(__x86_64__) || defined(__i386__)
constexpr bool X86 = true;
#else
constexpr bool X86 = false;
#endif

bool is_avx2_object(const std::string& object) {
  return object.find("_avx2.cpp.o") != std::string::npos;
}

bool is_simd128_object(const std::string& object) {
  return object.find("_simd128.cpp.o") != std::string::npos;
}

bool is_avx512_object(const std::string& object) {
  return object.find("_avx512.cpp.o") != std::string::npos;
}
#endif

}  // namespace

TEST(MachineCode, NoFusedMultiplyAddAndWiderInstructionsOnlyInTheirPaths) {
#if defined(__linux__)
  const std::string text = disassembly();
  if (text.empty()) GTEST_SKIP() << "objdump is not available";
  const auto objects = code_by_object(text);
  int avx2_objects = 0, avx512_objects = 0;
  for (const auto& [object, code] : objects) {
    for (const auto& [mnemonic, count] : code.mnemonics) {
      EXPECT_FALSE(is_fused_multiply_add(mnemonic))
          << object << ": " << count << " × " << mnemonic;
      // Every VEX-encoded instruction is spelled with a leading v; legacy SSE never is.
      if (X86 && !is_avx2_object(object) && !is_avx512_object(object)) {
        EXPECT_NE(mnemonic[0], 'v') << object << " is built for any x86-64 but has " << mnemonic;
      }
      if (X86 && !is_simd128_object(object)) {
        EXPECT_FALSE(is_ssse3_or_sse41(mnemonic))
            << object << " is built for any x86-64 but has " << mnemonic;
      }
    }
    if (is_avx2_object(object)) {
      ++avx2_objects;
      EXPECT_TRUE(code.uses_ymm) << object << " has no 256-bit instruction";
    }
    if (is_avx512_object(object)) {
      ++avx512_objects;
      // Natively they work on 512-bit registers; emulated, on 256-bit ones alone.
      if (CNN_AVX512_SIMDE)
        EXPECT_EQ(code.avx512_instruction, "") << object << " is emulated but has AVX-512 code";
      else
        EXPECT_NE(code.avx512_instruction, "") << object << " has no AVX-512 instruction";
    } else {
      EXPECT_EQ(code.avx512_instruction, "") << object << " is not an AVX-512F file";
    }
    if (is_avx2_object(object) || is_avx512_object(object))
      for (const auto& [function, mnemonic] : code.shared_avx)
        ADD_FAILURE() << object << ": " << function << " may be shared but has " << mnemonic;
    if (is_simd128_object(object))
      for (const auto& [function, mnemonic] : code.shared_sse41)
        ADD_FAILURE() << object << ": " << function << " may be shared but has " << mnemonic;
  }
  EXPECT_EQ(avx2_objects, CNN_AVX2_PATH ? 6 : 0)
      << "the AVX2 files: the convolution's forward, kernel deltas with their scratch, and "
         "update; pool and fc";
  EXPECT_EQ(avx512_objects, CNN_AVX512_PATH ? 4 : 0)
      << "the AVX-512F files: the convolution's forward and kernel deltas, fc's forward and "
         "backward with the update";
#else
  GTEST_SKIP() << "reads the library with objdump, on Linux";
#endif
}
