/*
 * Writes a program file into flash through the loader link. The constructor groups the file's
 * words into blocks of unitWords. run() connects by probing, reads every touched block to learn
 * what would change, and refuses the job if a protected word would differ. It then writes and
 * reads back each changed block, with retries, and finally sends quit so the program starts.
 * m_stop carries the outcome of the step that failed, onNote and onProgress report to the caller,
 * and loaderOfListing() finds the loader's word range in a listing's symbol table.
 */
#include "hosttools/loader/download.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/textfile.h"

namespace ky::host {
namespace {

using Clock = std::chrono::steady_clock;

// Words asked for in one 'R': 257 bytes come back in about a quarter of a second, well inside
// the loader's wait for the next command at any crystal.
constexpr int kReadChunkWords = 128;

// Seconds with one decimal, as the notes show them.
std::string seconds(double s) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

}  // namespace

Download::Download(const ProgramFile& file, LoaderLink& link, std::string portName, DownloadOptions options)
    : m_file(file), m_link(link), m_port(std::move(portName)), m_options(options) {
  const int unit = m_file.target.unitWords;
  for (const auto& [word, value] : m_file.words) {
    // For example, with a unit of 32, the words 105h, 11Fh and 120h fall into blocks 100h and
    // 120h. A block is added whenever a word's block differs from the last one added.
    unsigned first = word - word % unit;
    if (m_blocks.empty() || m_blocks.back().first != first) m_blocks.push_back({first, {}, {}});
  }
}

void Download::note(Msg number, std::vector<std::string> args) {
  if (onNote) onNote({number, std::move(args)});
}

bool Download::isProtected(unsigned word) const {
  // A word is protected when it lies below the target's protectedWords or inside the loader's
  // range [loaderFirst, loaderEnd).
  return static_cast<int>(word) < m_file.target.protectedWords || (word >= loaderFirst && word < loaderEnd);
}

// Stops the download on a fault of the line itself; a block fault is the caller's to retry.
bool Download::stopOnLink(LinkStatus status) {
  if (status == LinkStatus::PortGone) {
    note(Msg::PortGone, {m_port});
    m_stop = Outcome::PortGone;
    return true;
  }
  if (status == LinkStatus::NoEcho || status == LinkStatus::WrongEcho) {
    note(Msg::EchoLost, {linkStatusText(status), m_link.lastHeard()});
    m_stop = Outcome::LinkLost;
    return true;
  }
  // Any other status, NoAnswer for one, is left to the caller.
  return false;
}

bool Download::connect() {
  note(Msg::Waiting, {m_port});
  const auto deadline = Clock::now() + m_options.connectWithin;
  // The loop body runs at least once, so even a zero connectWithin gets one probe. Cancelling is
  // checked after each failed probe.
  do {
    LinkStatus status = m_link.probe(m_options.probeAnswerWithin);
    if (status == LinkStatus::Ok) {
      note(Msg::Connected, {m_port});
      return true;
    }
    if (status == LinkStatus::PortGone) return stopOnLink(status), false;
    if (cancelled()) return m_stop = Outcome::Cancelled, note(Msg::Cancelled), false;
  } while (Clock::now() < deadline);
  note(Msg::NoLoader, {m_port});
  m_stop = Outcome::NoLoader;
  return false;
}

// Reads every block the file touches, in runs of neighbouring blocks.
bool Download::readChip() {
  const int unit = m_file.target.unitWords;
  note(Msg::Comparing, {std::to_string(m_blocks.size() * unit)});
  for (size_t k = 0; k < m_blocks.size();) {
    size_t run = 1;
    // With kReadChunkWords 128 and a unit of 32, a read takes up to four neighbouring blocks; a
    // gap in the addresses starts a new read.
    while (k + run < m_blocks.size() && static_cast<int>(run + 1) * unit <= kReadChunkWords &&
           m_blocks[k + run].first == m_blocks[k].first + run * unit)
      ++run;
    std::vector<uint16_t> words;
    LinkStatus status =
        m_link.read(m_file.target.loaderAddress(m_blocks[k].first), static_cast<int>(run) * unit, words);
    if (stopOnLink(status)) return false;
    if (status != LinkStatus::Ok) {
      // a loader without flash access answers '?' where the words should come
      bool noFlash = m_link.lastHeard() == "3F";
      note(noFlash ? Msg::NoFlash : Msg::Silent, {noFlash ? "'?'" : linkStatusText(status)});
      m_stop = noFlash ? Outcome::NoFlash : Outcome::Silent;
      return false;
    }
    for (size_t b = 0; b < run; ++b) {
      Block& block = m_blocks[k + b];
      // Each block takes its own slice of the words read. wanted starts as the chip's words, with
      // the file's words laid over it, and differs is set by comparing the two through mask().
      block.chip.assign(words.begin() + b * unit, words.begin() + (b + 1) * unit);
      block.wanted = block.chip;
      for (int i = 0; i < unit; ++i) {
        auto it = m_file.words.find(block.first + i);
        if (it != m_file.words.end()) block.wanted[i] = it->second;
        block.differs |= mask(block.wanted[i]) != mask(block.chip[i]);
      }
    }
    k += run;
  }
  return true;
}

// Words the loader will not write may only be what the chip holds already; anything else is
// refused before the first write, so a program is never left half replaced for it.
bool Download::protectedWordsAgree() {
  std::vector<std::string> differing;
  for (const Block& block : m_blocks)
    for (size_t i = 0; i < block.chip.size(); ++i) {
      unsigned word = block.first + static_cast<unsigned>(i);
      if (isProtected(word) && mask(block.wanted[i]) != mask(block.chip[i]))
        differing.push_back(m_file.target.addressText(word));
    }
  if (differing.empty()) return true;
  std::string list;
  // At most eight addresses are listed; when there are more, the count is added.
  for (size_t k = 0; k < differing.size() && k < 8; ++k) list += (k ? ", " : "") + differing[k];
  if (differing.size() > 8) list += " ... (" + std::to_string(differing.size()) + ")";
  note(Msg::Protected, {list});
  m_stop = Outcome::Protected;
  return false;
}

bool Download::writeBlock(Block& block) {
  const std::string at = m_file.target.addressText(block.first);
  // Each attempt writes every unprotected word of the block, then reads the whole block back to
  // check it.
  for (int attempt = 1; attempt <= m_options.attempts; ++attempt) {
    LinkStatus status = LinkStatus::Ok;
    for (size_t i = 0; i < block.wanted.size() && status == LinkStatus::Ok; ++i) {
      // a block that reaches into the loader keeps the loader's words (they agree, or nothing
      // would be written): the loader would refuse them
      unsigned word = block.first + static_cast<unsigned>(i);
      if (!isProtected(word)) status = m_link.write(m_file.target.loaderAddress(word), block.wanted[i]);
    }
    if (stopOnLink(status)) return false;
    std::vector<uint16_t> back;
    if (status == LinkStatus::Ok)
      status =
          m_link.read(m_file.target.loaderAddress(block.first), static_cast<int>(block.wanted.size()), back);
    if (stopOnLink(status)) return false;
    std::string reason = linkStatusText(status);
    if (status == LinkStatus::Ok) {
      auto firstWrong = std::mismatch(back.begin(), back.end(), block.wanted.begin(),
                                      [&](uint16_t a, uint16_t b) { return mask(a) == mask(b); });
      if (firstWrong.first == back.end()) return block.loaded = true;
      reason =
          "read back wrong at " + m_file.target.addressText(block.first + (firstWrong.first - back.begin()));
    }
    note(Msg::Retry, {at, reason, std::to_string(attempt), std::to_string(m_options.attempts)});
  }
  // After the last attempt fails, the notes name the failed block and the ranges left new and old.
  m_stop = Outcome::BlockFailed;
  note(Msg::BlockFailed, {at, std::to_string(m_options.attempts)});
  note(Msg::Ranges, {rangesText(true), rangesText(false)});
  return false;
}

// The blocks that were to change and now hold the new program (or still the old one), as
// address ranges "0100h-011Fh, 0C00h-0C1Fh"; a block stopped half way counts as old.
std::string Download::rangesText(bool newProgram) const {
  std::string text;
  const int unit = m_file.target.unitWords;
  for (size_t k = 0; k < m_blocks.size(); ++k) {
    const Block& b = m_blocks[k];
    // Only blocks that were to change and have the asked-for loaded state are shown. A following
    // block joins the range when it starts at last + 1 and has the same state.
    if (!b.differs || b.loaded != newProgram) continue;
    unsigned last = b.first + unit - 1;
    while (k + 1 < m_blocks.size() && m_blocks[k + 1].differs && m_blocks[k + 1].first == last + 1 &&
           m_blocks[k + 1].loaded == newProgram)
      last = m_blocks[++k].first + unit - 1;
    if (!text.empty()) text += ", ";
    // an 18-series range ends at the last word's high byte
    char end[12];
    // With byte addresses, one is added so the range ends on the last word's high byte.
    std::snprintf(end, sizeof end, "%04Xh",
                  m_file.target.loaderAddress(last) + (m_file.target.byteAddresses ? 1 : 0));
    text += m_file.target.addressText(b.first) + "-" + end;
  }
  // "-" stands for no such block.
  return text.empty() ? "-" : text;
}

Outcome Download::run() {
  const auto started = Clock::now();
  // finish records the link's byte counts and the time taken, for every outcome.
  auto finish = [&](Outcome outcome) {
    m_figures.bytesSent = m_link.bytesSent();
    m_figures.bytesReceived = m_link.bytesReceived();
    m_figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return outcome;
  };
  // Nothing is written unless the connect, the full read and the protected check have all passed;
  // a failure returns the outcome in m_stop.
  if (!connect() || !readChip() || !protectedWordsAgree()) return finish(m_stop);
  const int unit = m_file.target.unitWords;
  m_figures.blocks = static_cast<int>(m_blocks.size());
  for (const Block& b : m_blocks) m_figures.changedBlocks += b.differs;
  const int total = m_figures.changedBlocks * unit;
  note(Msg::Plan,
       {std::to_string(m_figures.changedBlocks), std::to_string(m_figures.blocks), std::to_string(total)});
  if (onProgress) onProgress(0, total);
  for (Block& block : m_blocks) {
    if (!block.differs) continue;
    // Cancelling is checked only between changed blocks, so a block already started is written and
    // checked to its end.
    if (cancelled()) {
      note(Msg::Cancelled);
      note(Msg::Ranges, {rangesText(true), rangesText(false)});
      return finish(Outcome::Cancelled);
    }
    if (!writeBlock(block)) return finish(m_stop);
    m_figures.wordsWritten += unit;
    if (onProgress) onProgress(m_figures.wordsWritten, total);
  }
  // quit is sent even when no block changed.
  if (m_figures.changedBlocks == 0) note(Msg::Unchanged);
  LinkStatus status = m_link.quit();
  if (stopOnLink(status)) return finish(m_stop);
  if (status != LinkStatus::Ok) {
    note(Msg::NoStart, {linkStatusText(status)});
    return finish(Outcome::NoStart);
  }
  // finish fills in the figures before the notes below use the time taken.
  finish(Outcome::Done);
  note(Msg::Started, {std::to_string(m_figures.wordsWritten), seconds(m_figures.seconds)});
  note(Msg::Figures, {std::to_string(m_figures.bytesSent), std::to_string(m_figures.bytesReceived),
                      seconds(m_figures.seconds), seconds(m_figures.lineBoundSeconds())});
  return Outcome::Done;
}

ListedLoader loaderOfListing(const std::string& base, bool byteAddresses) {
  auto lines = readLines(base + ".LST");
  // No listing gives a default ListedLoader.
  if (!lines) return {};
  // the symbol table at the end: "$$SPBEND             L 01C6"
  auto valueOf = [&](const std::string& name) -> long {
    for (const std::string& line : *lines) {
      // The space after the name keeps a longer symbol that merely begins with it from matching.
      if (!line.starts_with(name + " ")) continue;
      std::istringstream in(line.substr(name.size()));
      std::string kind, value;
      char* end = nullptr;
      if (in >> kind >> value && kind == "L") {
        long v = std::strtol(value.c_str(), &end, 16);
        // The value counts only when all of it is hexadecimal.
        if (end && *end == '\0') return v;
      }
    }
    return -1;
  };
  long first = valueOf("$$SPBIOS"), end = valueOf("$$SPBEND");
  // A missing symbol (-1), or an end not past the start, gives the default.
  if (first < 0 || end <= first) return {};
  unsigned scale = byteAddresses ? 2 : 1;
  // Byte addresses are halved into words, with the end rounded up: a byte end of 1C7h gives word
  // E4h. The last field is true when $$SPREAD is in the table.
  return {true, static_cast<unsigned>(first) / scale, static_cast<unsigned>(end + scale - 1) / scale,
          valueOf("$$SPREAD") >= 0};
}

}  // namespace ky::host
