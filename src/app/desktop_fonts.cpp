/*
 * Uses fontconfig to find the installed files of the first stack family that resolves to itself or
 * to a strong alias, and turns a regular and a bold file into a script that adds them as faces
 * made from bytes. desktop_font_script chains the file lookup, the file read and the format check;
 * any failed step gives nothing, and the caller then takes the local() style sheet instead.
 */
#include "app/desktop_fonts.h"

#include "relay/base64.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <memory>
#include <vector>

namespace app {
namespace {

// The deleter destroys patterns from FcPatternCreate and FcFontMatch on every return path.
struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// Larger files are no desktop text font.
constexpr std::size_t kMostBytes = 16 * 1024 * 1024;

// The families fontconfig binds strongly to `pattern`'s first one: the engine takes a
// match of another family only when it is one of these.
std::vector<std::string> strong_families(FcPattern* pattern) {
  std::vector<std::string> names;
  FcPatternIter it;
  // Values are read in order, and the walk stops at the first weak or non-string value, so strong
  // names that follow a weak one are left out.
  if (!FcPatternFindIter(pattern, &it, FC_FAMILY)) return names;
  for (int i = 0, n = FcPatternIterValueCount(pattern, &it); i < n; ++i) {
    FcValue value;
    FcValueBinding binding;
    if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch ||
        binding == FcValueBindingWeak || value.type != FcTypeString)
      break;
    names.emplace_back(reinterpret_cast<const char*>(value.u.s));
  }
  return names;
}

// The file of `family` at `weight` when fontconfig gives that family or a strong alias.
std::optional<std::string> family_file(std::string_view family, int weight) {
  Pattern pattern(FcPatternCreate());
  const std::string name(family);
  // The request asks for family, weight and scalable outlines; config substitution, then default
  // substitution, must both run before FcFontMatch.
  if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str())) ||
      !FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight) || !FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue) ||
      !FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
    return std::nullopt;
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* found = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  // A match that lacks a family or a file, or sits at a face index other than 0, is refused,
  // because the script loads a whole file as a single face.
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &found) != FcResultMatch ||
      FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
      FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch || index != 0)
    return std::nullopt;
  // If the matched family equals none of the strong names (case ignored), fontconfig has fallen
  // back to another family, and no file is given.
  for (const std::string& strong : strong_families(pattern.get()))
    if (FcStrCmpIgnoreCase(found, reinterpret_cast<const FcChar8*>(strong.c_str())) == 0)
      return std::string(reinterpret_cast<const char*>(file));
  return std::nullopt;
}

std::optional<std::string> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  // The size comes from seeking to the end, and files over 16 MiB are refused before the buffer is
  // made; a failed open, a failed seek or a short read gives nothing.
  if (!in || !in.seekg(0, std::ios::end)) return std::nullopt;
  const auto size = static_cast<std::size_t>(in.tellg());
  if (size > kMostBytes || !in.seekg(0)) return std::nullopt;
  bytes.resize(size);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

// OpenType with CFF or TrueType outlines: one face a page can make from bytes.
bool single_font(std::string_view bytes) {
  // Input shorter than four bytes yields a shorter head, which matches none of the three tags.
  const std::string_view head = bytes.substr(0, 4);
  return head == "OTTO" || head == "true" || head == std::string_view("\0\1\0\0", 4);
}

}  // namespace

std::string local_font_style() {
  std::string sources;
  // For example, local("SF Pro Text"),local("Helvetica Neue"),… in stack order, so the engine
  // takes the first installed one for weights 1 to 1000.
  for (std::string_view family : kStackNames)
    sources += (sources.empty() ? "local(\"" : ",local(\"") + std::string(family) + "\")";
  return "@font-face{font-family:\"-apple-system\";src:" + sources + ";font-weight:1 1000}";
}

std::string stack_font_family() {
  for (std::string_view family : kStackNames)
    if (family_file(family, FC_WEIGHT_REGULAR)) return std::string(family);
  return "sans-serif";
}

// Each weight is looked up on its own, so the regular and bold files may come from different
// families.
std::optional<std::string> stack_font_file(int weight) {
  for (std::string_view family : kStackNames)
    if (auto file = family_file(family, weight)) return file;
  return std::nullopt;
}

std::optional<std::string> font_face_script(std::string_view regular, std::string_view bold) {
  if (!single_font(regular) || !single_font(bold)) return std::nullopt;
  std::string script =
      "(() => {\n"
      "  if (!window.FontFace || !document.fonts) return;\n"
      "  const bytes = (data) => {\n"
      "    const bin = atob(data), out = new Uint8Array(bin.length);\n"
      "    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);\n"
      "    return out;\n"
      "  };\n"
      "  for (const [weight, data] of [['1 599', '";
  // Each file goes in as a Base64 literal; if one face fails to build, the catch skips it and the
  // other face is still added.
  relay::append_base64(script, regular);
  script += "'], ['600 1000', '";
  relay::append_base64(script, bold);
  script +=
      "']]) {\n"
      "    try { document.fonts.add(new FontFace('-apple-system', bytes(data), { weight })); } catch {}\n"
      "  }\n"
      "})();\n";
  return script;
}

std::optional<std::string> desktop_font_script() {
  const auto regular = stack_font_file(FC_WEIGHT_REGULAR);
  const auto bold = stack_font_file(FC_WEIGHT_BOLD);
  if (!regular || !bold) return std::nullopt;
  const auto regular_bytes = file_bytes(*regular);
  const auto bold_bytes = file_bytes(*bold);
  if (!regular_bytes || !bold_bytes) return std::nullopt;
  return font_face_script(*regular_bytes, *bold_bytes);
}

}  // namespace app
