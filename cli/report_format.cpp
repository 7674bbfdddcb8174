#include "cli/report_format.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tolva::cli {

namespace {

using Json = nlohmann::ordered_json;  // keys in the order they are documented

constexpr int kNameWidth = 22;

std::string Hex(const HeaderBytes& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

// The JSON text of a value; invalid UTF-8 in a file name is replaced rather than refused.
std::string Line(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json FirstHeaderJson(const std::optional<FirstHeader>& first) {
  if (!first) return nullptr;
  return Json{{"offset", first->offset},
              {"bytes", Hex(first->bytes)},
              {"width", first->width},
              {"height", first->height},
              {"aspect_code", first->aspect_code},
              {"rate_code", first->rate_code},
              {"rate", first->rate},
              {"bit_rate", OrNull(first->bit_rate)}};
}

std::string Field(const std::string& name, const std::string& value) {
  std::string line = name + ":";
  line.resize(std::max<size_t>(line.size() + 1, kNameWidth), ' ');
  return line + value + "\n";
}

std::string YesNo(const std::optional<bool>& value) {
  return value ? (*value ? "yes" : "no") : "-";
}

}  // namespace

std::string ReportJson(const std::string& file, const StreamReport& report) {
  Json others = Json::array();
  for (const HeaderGroup& group : report.other_headers) {
    others.push_back(
        Json{{"bytes", Hex(group.bytes)}, {"count", group.count}, {"rate_code", group.rate_code}});
  }
  Json extension = nullptr;
  if (report.frame_rate_extension) {
    extension = Json{{"n", report.frame_rate_extension->n}, {"d", report.frame_rate_extension->d}};
  }
  const Json json{{"file", file},
                  {"size", report.size},
                  {"container", ContainerName(report.container)},
                  {"mpeg", OrNull(report.mpeg)},
                  {"first_header", FirstHeaderJson(report.first_header)},
                  {"sequence_headers", report.sequence_headers},
                  {"identical_headers", report.identical_headers},
                  {"other_headers", others},
                  {"frame_rate_extension", extension},
                  {"progressive_sequence", OrNull(report.progressive_sequence)},
                  {"pictures", report.pictures},
                  {"repeat_first_field", report.repeat_first_field},
                  {"top_field_first", report.top_field_first},
                  {"warnings", report.warnings}};
  return Line(json);
}

std::string CheckJson(const std::string& file, const std::string& rate) {
  return Line(Json{{"file", file}, {"rate", rate}});
}

std::string ReportText(const std::string& file, const StreamReport& report) {
  std::string text = Field("file", file);
  text += Field("size", std::to_string(report.size) + " bytes");
  text += Field("container", ContainerName(report.container));
  text += Field("mpeg", report.mpeg ? std::to_string(*report.mpeg) : "-");
  if (const auto& first = report.first_header) {
    text += Field("first header", "at " + std::to_string(first->offset) + ": " + Hex(first->bytes));
    text +=
        Field("picture size", std::to_string(first->width) + "x" + std::to_string(first->height));
    text += Field("aspect code", std::to_string(first->aspect_code));
    text += Field("rate", first->rate + " (code " + std::to_string(first->rate_code) + ")");
    text += Field("bit rate", first->bit_rate ? std::to_string(*first->bit_rate) + " bit/s"
                                              : std::string("variable or unknown"));
  } else {
    text += Field("first header", "none");
  }
  text += Field("sequence headers", std::to_string(report.sequence_headers));
  text += Field("identical headers",
                std::to_string(report.identical_headers) + " (what a conversion changes)");
  for (const HeaderGroup& group : report.other_headers) {
    text += Field("other header", Hex(group.bytes) + " x" + std::to_string(group.count) +
                                      " (rate code " + std::to_string(group.rate_code) + ")");
  }
  if (const auto& extension = report.frame_rate_extension) {
    text += Field("frame rate extension",
                  "n=" + std::to_string(extension->n) + " d=" + std::to_string(extension->d));
  }
  text += Field("progressive sequence", YesNo(report.progressive_sequence));
  text += Field("pictures", std::to_string(report.pictures));
  text += Field("repeat_first_field", std::to_string(report.repeat_first_field));
  text += Field("top_field_first", std::to_string(report.top_field_first));
  for (const std::string& warning : report.warnings) text += Field("warning", warning);
  return text;
}

}  // namespace tolva::cli
