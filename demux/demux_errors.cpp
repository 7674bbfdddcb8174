/*
 * Builds the demultiplexing errors as platform::Error values whose text is translated with Tr and
 * filled by Format. Position errors go through At; stream errors list the file's streams with
 * StreamsText, each id shown in hexadecimal by StreamIdText beside its type name.
 */
#include "demux/demux_errors.h"

#include <cstdio>

#include "text/translation.h"

namespace tolva::demux {

namespace {

// Format receives the position already turned into decimal text by std::to_string, so the %d in
// each message stands for that text.
platform::Error At(const char* text, uint64_t position) {
  return platform::Error(Format(Tr(text), {std::to_string(position)}));
}

// "0xE0 (mpeg2_video), 0xC0 (audio)", or a word for none.
std::string StreamsText(const std::vector<ContainerStream>& streams) {
  // An empty list gets a translated word rather than nothing, so the message never shows bare
  // empty parentheses.
  if (streams.empty()) return Tr("なし");
  std::string text;
  for (const ContainerStream& stream : streams) {
    if (!text.empty()) text += ", ";
    text += StreamIdText(stream.id) + " (" + StreamTypeName(stream.type) + ")";
  }
  return text;
}

}  // namespace

std::string StreamIdText(uint16_t id) {
  // Eight bytes hold "0x", the at most four hex digits of a 16-bit id and the terminator; 0xFFFF
  // needs seven.
  char text[8];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(id));
  return text;
}

platform::Error ScrambledVideo(uint64_t position) {
  return At(N_("位置 %d の映像は暗号化されています (暗号化された DVD のセクタなど)。"
               "暗号を解いたファイルでなければ編集できません"),
            position);
}

platform::Error PesHeaderPastPacket(uint64_t position) {
  return At(N_("位置 %d の PES ヘッダがパケットの長さを越えています"), position);
}

platform::Error BadPesHeader(uint64_t position) {
  return At(N_("位置 %d の PES ヘッダが壊れています"), position);
}

platform::Error BadTimestamp(uint64_t position) {
  return At(N_("位置 %d のタイムスタンプのマーカービットが 0 です"), position);
}

platform::Error BadPackHeader(uint64_t position) {
  return At(N_("位置 %d のパックヘッダは MPEG-1 のものとも MPEG-2 のものとも読めません"), position);
}

platform::Error LostPackSync(uint64_t position) {
  return At(N_("位置 %d にあるべきスタートコードがありません。パックの区切りが失われています"),
            position);
}

platform::Error AdaptationFieldTooLong(uint64_t position) {
  return At(N_("位置 %d のパケットのアダプテーションフィールドがパケットに収まりません"), position);
}

// Unlike the position errors, these fill a %s with the stream list instead of a position.
platform::Error NoVideoStream(const std::vector<ContainerStream>& streams) {
  return platform::Error(Format(Tr("MPEG-1/MPEG-2 の映像ストリームがありません (ファイルにある"
                                   "ストリーム: %s)"),
                                {StreamsText(streams)}));
}

// The wanted id and the stream list fill the two %s placeholders in that order.
platform::Error WantedStreamMissing(uint16_t wanted, const std::vector<ContainerStream>& streams) {
  return platform::Error(Format(Tr("ストリーム %s はファイルにありません (ファイルにある"
                                   "ストリーム: %s)"),
                                {StreamIdText(wanted), StreamsText(streams)}));
}

platform::Error WantedStreamNotVideo(uint16_t wanted, const std::string& what) {
  return platform::Error(Format(Tr("ストリーム %s は MPEG-1/MPEG-2 の映像ではありません (%s)"),
                                {StreamIdText(wanted), what}));
}

}  // namespace tolva::demux
