// The module's unwinder finds the table of each frame it unwinds here, in
// the module's own .eh_frame section, in place of the runtime's lookup
// among the tables registered with it. The start-up code registers the
// module's tables as the module loads, but with libgcc_s_dw2-1.dll when a
// host built with MinGW's shared runtime (or any DLL before the module)
// has loaded that DLL: the module's own unwinder then knows no table, and
// the first raise ends the process where a box was due. Reading the
// section itself needs no registration, whatever the process holds, and no
// lock: the runtime's registry keeps a semaphore that nothing closes, one
// for every load. The search is linear; raises are rare, and the module
// has a few hundred functions.

#include <windows.h>

#include <cstdint>
#include <cstring>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The unwinder's struct dwarf_eh_bases: the bases of text- and data-relative
// pointers in the frame's table, and where the frame's function begins.
struct EhBases {
  void* textBase;
  void* dataBase;
  void* function;
};

struct Bytes {
  const unsigned char* begin = nullptr;
  const unsigned char* end = nullptr;
};

// The image keeps section names of at most eight letters, cut to fit.
Bytes unwindSection() {
  const auto* image = reinterpret_cast<const unsigned char*>(&__ImageBase);
  const auto* headers =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(image + __ImageBase.e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  for (WORD s = 0; s < headers->FileHeader.NumberOfSections; ++s, ++section) {
    if (std::memcmp(section->Name, ".eh_fram", IMAGE_SIZEOF_SHORT_NAME) == 0) {
      const unsigned char* begin = image + section->VirtualAddress;
      return {begin, begin + section->Misc.VirtualSize};
    }
  }
  return {};
}

std::uint32_t word(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::uintptr_t leb128(const unsigned char*& at, bool isSigned) {
  std::uintptr_t value = 0;
  unsigned shift = 0;
  unsigned char byte;
  do {
    byte = *at++;
    if (shift < 32) value |= std::uintptr_t{byte & 0x7Fu} << shift;
    shift += 7;
  } while (byte & 0x80);
  if (isSigned && shift < 32 && (byte & 0x40))
    value |= ~std::uintptr_t{0} << shift;
  return value;
}

// A pointer in one of the DWARF encodings (DW_EH_PE_*) that this toolchain
// writes: of any size, absolute or relative to where it is written; the
// indirect flag is left to the caller. False for the other bases, which the
// module's tables do not use.
bool readPointer(unsigned char encoding, const unsigned char*& at,
                 std::uintptr_t& value) {
  const unsigned char* const field = at;
  switch (encoding & 0x0F) {
    case 0x00:  // the pointer's own size
    case 0x03:  // 4 bytes
    case 0x0B:
      value = word(at);
      at += 4;
      break;
    case 0x02:  // 2 bytes
      value = static_cast<std::uint16_t>(word(at));
      at += 2;
      break;
    case 0x0A:
      value = static_cast<std::uintptr_t>(
          static_cast<std::int16_t>(static_cast<std::uint16_t>(word(at))));
      at += 2;
      break;
    case 0x04:  // 8 bytes, of which a 32-bit address uses the low half
    case 0x0C:
      value = word(at);
      at += 8;
      break;
    case 0x01:
      value = leb128(at, false);
      break;
    case 0x09:
      value = leb128(at, true);
      break;
    default:
      return false;
  }
  switch (encoding & 0x70) {
    case 0x00:
      return true;
    case 0x10:  // relative to the field
      value += reinterpret_cast<std::uintptr_t>(field);
      return true;
    default:
      return false;
  }
}

// How the function addresses of the frames a CIE (a common part of frame
// tables) describes are written: its augmentation's R letter, absolute
// without one. False for a CIE that cannot be read this way.
bool addressEncoding(const unsigned char* cie, unsigned char& encoding) {
  const unsigned char* at = cie + 8;
  const unsigned char version = *at++;
  const auto* augmentation = reinterpret_cast<const char*>(at);
  at += std::strlen(augmentation) + 1;
  encoding = 0x00;
  if (*augmentation == '\0') return true;
  if (*augmentation != 'z') return false;
  leb128(at, false);  // code alignment
  leb128(at, true);   // data alignment
  if (version == 1) {
    ++at;  // return address column
  } else {
    leb128(at, false);
  }
  leb128(at, false);  // augmentation length
  for (const char* letter = augmentation + 1; *letter; ++letter) {
    std::uintptr_t skipped;
    switch (*letter) {
      case 'R':
        encoding = *at;
        return true;
      case 'P': {  // the personality routine: an encoding and a pointer
        const unsigned char personality = *at++;
        if (!readPointer(personality, at, skipped)) return false;
        break;
      }
      case 'L':  // the encoding of the frames' handler tables
        ++at;
        break;
      case 'S':  // a signal frame
      case 'B':
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// The frame table (FDE) whose function holds pc, with its bases; null when
// no function of the module holds it.
extern "C" const void* _Unwind_Find_FDE(void* pc, EhBases* bases) {
  const auto address = reinterpret_cast<std::uintptr_t>(pc);
  const Bytes section = unwindSection();
  const unsigned char* cie = nullptr;
  unsigned char encoding = 0;
  bool readable = false;
  for (const unsigned char* entry = section.begin;
       entry && section.end - entry >= 8;) {
    const std::uint32_t length = word(entry);
    if (length == 0xFFFFFFFF) break;  // 64-bit tables: never written here
    // A zero length ends one object's tables; others may follow.
    const std::uint32_t cieOffset = length ? word(entry + 4) : 0;
    if (cieOffset != 0) {
      if (entry + 4 - cieOffset != cie) {
        cie = entry + 4 - cieOffset;
        readable = addressEncoding(cie, encoding);
      }
      const unsigned char* at = entry + 8;
      std::uintptr_t begin, size;
      if (readable && readPointer(encoding, at, begin) &&
          readPointer(encoding & 0x0F, at, size) && address - begin < size) {
        bases->textBase = nullptr;
        bases->dataBase = nullptr;
        bases->function = reinterpret_cast<void*>(begin);
        return entry;
      }
    }
    entry += 4 + length;
  }
  return nullptr;
}
