#include "text/translation.h"

#include <cstdint>
#include <cstring>

#include "text/language.h"

// The English catalogue as msgfmt compiled it, built into the program (english_catalogue.cpp,
// generated from po/en.po).
extern const unsigned char kEnglishCatalogue[];
extern const size_t kEnglishCatalogueSize;

namespace tolva {

namespace {

constexpr uint32_t kMoMagic = 0x950412de;
constexpr char kContextSeparator = '\x04';

// A catalogue in the GNU .mo layout: a header, then the original and translated strings'
// (length, offset) tables, the originals sorted.
class Catalogue {
 public:
  Catalogue(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {
    if (size_ < 28 || Word(0) != kMoMagic) return;
    count_ = Word(8);
    originals_ = Word(12);
    translations_ = Word(16);
    if (originals_ + uint64_t{count_} * 8 > size_ || translations_ + uint64_t{count_} * 8 > size_) {
      count_ = 0;
    }
  }

  // The translation of `key`, or nullptr.
  const char* Find(const std::string& key) const {
    uint32_t low = 0;
    uint32_t high = count_;
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      const int order = std::strcmp(key.c_str(), String(originals_, middle));
      if (order == 0) {
        const char* translation = String(translations_, middle);
        return *translation != '\0' ? translation : nullptr;
      }
      if (order < 0) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return nullptr;
  }

 private:
  uint32_t Word(size_t at) const {
    uint32_t word;
    std::memcpy(&word, bytes_ + at, sizeof word);
    return word;
  }
  // The string of entry `index` of a table; msgfmt ends each with a NUL.
  const char* String(uint32_t table, uint32_t index) const {
    const uint32_t offset = Word(table + index * 8 + 4);
    return offset < size_ ? reinterpret_cast<const char*>(bytes_ + offset) : "";
  }

  const unsigned char* bytes_;
  size_t size_;
  uint32_t count_ = 0;
  uint32_t originals_ = 0;
  uint32_t translations_ = 0;
};

const Catalogue& English() {
  static const Catalogue catalogue(kEnglishCatalogue, kEnglishCatalogueSize);
  return catalogue;
}

}  // namespace

const char* Tr(const char* japanese) {
  if (CurrentLanguage() == Language::kJapanese) return japanese;
  const char* english = English().Find(japanese);
  return english != nullptr ? english : japanese;
}

const char* TrIn(const char* context, const char* japanese) {
  if (CurrentLanguage() == Language::kJapanese) return japanese;
  const char* english = English().Find(std::string(context) + kContextSeparator + japanese);
  return english != nullptr ? english : japanese;
}

std::string Format(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const bool directive = format[i] == '%' && i + 1 < format.size();
    if (directive && format[i + 1] == '%') {
      text += '%';
      ++i;
    } else if (directive && (format[i + 1] == 's' || format[i + 1] == 'd') &&
               value != values.end()) {
      text += *value++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace tolva
