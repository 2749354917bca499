/*
 * Builds the user-facing fault sentences from numbered lines of a MessageTable. Each function
 * starts with a lead line, appends what the fault concerns (file name, part names or port) and,
 * where there is one, a reason after a "\n\r" break. partFaultText returns an empty string when
 * the image fits the chosen part.
 */
#include "programmer/frontend/ops/faults.h"

#include "common/devicetable.h"

namespace ky {

std::string loadFaultText(const MessageTable& messages, const std::string& fileName,
                          const LoadResult& result) {
  std::string reason;
  switch (result.fault) {
    // No fault gives an empty string, so a caller can test the text for emptiness instead of
    // checking the fault kind.
    case LoadFault::None: return {};
    case LoadFault::CannotOpen:
    // Open faults show the operating system's own reason text rather than a message line.
    case LoadFault::IsDirectory: reason = result.systemReason; break;
    case LoadFault::Empty: reason = messages.text(kMsgFileEmpty); break;
    case LoadFault::NoData: reason = messages.text(kMsgFileNoData); break;
    case LoadFault::BadRecord: reason = messages.text(kMsgBadRecord) + std::to_string(result.line); break;
    case LoadFault::BadChecksum: reason = messages.text(kMsgBadChecksum) + std::to_string(result.line); break;
    case LoadFault::NoEnd: reason = messages.text(kMsgFileNoEnd); break;
    case LoadFault::OutsideMemory:
      reason = messages.text(kMsgOutsideMemory) + addressText(result.address);
      break;
    case LoadFault::Overlap: reason = messages.text(kMsgOverlap) + addressText(result.address); break;
  }
  return messages.text(kMsgFileNotLoaded) + fileName + "\n\r" + reason;
}

std::string addressText(unsigned address) { return hexWordText(address) + "h"; }

std::string partFaultText(const MessageTable& messages, const MemoryImage& image, int device) {
  const DeviceInfo* chosen = deviceInfo(device);
  // An unknown chosen device yields no text at all, so the image is neither compared with it nor
  // measured against it.
  if (!chosen) return {};
  const DeviceInfo* own = deviceInfo(image.device);
  // An image whose own device is unknown skips the other-part test and is only checked for words
  // beyond the chosen part's memory.
  if (own && own->number != device)
    return messages.text(kMsgOtherPart) + own->name + messages.text(kMsgOtherPartChosen) + chosen->name;
  if (auto address = addressOutsidePart(image, device))
    return messages.text(kMsgTooBigForPart) + chosen->name + messages.text(kMsgTooBigAt) +
           addressText(*address);
  return {};
}

std::string portFaultText(const MessageTable& messages, const std::string& port, const std::string& reason,
                          bool notATerminal) {
  return messages.text(kMsgPortNotOpened) + port + "\n\r" +
         (notATerminal ? messages.text(kMsgNotASerialPort) : reason);
}

}  // namespace ky
