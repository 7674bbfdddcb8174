/*
 * Runs a frame-rate change in two stages: ScanSequenceHeaders reads the file, and only a scan that
 * ended kComplete goes on to RewriteFrameRate. ScanOutcome and Rewrite each turn their stage's end
 * into the one ChangeOutcome the caller sees.
 */
#include "conversion/change_frame_rate.h"

#include "analysis/stream_reading.h"
#include "conversion/frame_rate_rewrite.h"
#include "conversion/sequence_scan.h"

namespace tolva {

namespace {

ChangeOutcome ScanOutcome(ScanEnd end) {
  switch (end) {
    case ScanEnd::kTooLarge:
      return ChangeOutcome::kTooLarge;
    case ScanEnd::kCheckOnly:
      return ChangeOutcome::kCheckOnly;
    case ScanEnd::kAlreadyAtTarget:
      return ChangeOutcome::kAlreadyAtTarget;
    case ScanEnd::kComplete:
      break;
  }
  return ChangeOutcome::kConverted;
}

ChangeOutcome Rewrite(MainWindowOperations& form, const ScanResult& scan) {
  switch (RewriteFrameRate(form, scan)) {
    case RewriteEnd::kNoHeader:
      return ChangeOutcome::kNoHeader;
    case RewriteEnd::kReadOnly:
      return ChangeOutcome::kReadOnly;
    // A restore file recording another video is reported as kRefused, the same outcome as a check
    // that turns the conversion down.
    case RewriteEnd::kOtherVideosRestoreFile:
      return ChangeOutcome::kRefused;
    case RewriteEnd::kConverted:
      break;
  }
  return ChangeOutcome::kConverted;
}

}  // namespace

ChangeOutcome ChangeFrameRate(MainWindowOperations& form, const std::string& path) {
  // The scan keeps its own copy of the path: choosing another file meanwhile changes nothing.
  const ScanResult scan = ScanSequenceHeaders(form, path);
  if (scan.end != ScanEnd::kComplete) return ScanOutcome(scan.end);
  return Rewrite(form, scan);
}

ChangeOutcome ChangeFrameRate(MainWindowOperations& form, const std::string& path,
                              const ConversionCheck& check) {
  // Filled by the scan's own passes, so the file is read once for both the header scan and the
  // report.
  StreamReading reading;
  const ScanResult scan = ScanSequenceHeaders(form, path, &reading);
  if (scan.end != ScanEnd::kComplete) return ScanOutcome(scan.end);
  // A false from the check returns before Rewrite, so the video is left as the scan found it.
  if (!check(reading.Finish(scan.size))) return ChangeOutcome::kRefused;
  return Rewrite(form, scan);
}

}  // namespace tolva
