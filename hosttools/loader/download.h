// One download through the serial loader, without widgets: the console mode and the window both
// run it, and tests drive it against a model of the loader. It reads the words it is about to
// change, writes only the blocks that differ, reads each block back, and sends Q at the end.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "hosttools/loader/loaderlink.h"
#include "hosttools/loader/target.h"

namespace ky::host {

// The numbers of the lines of zu_dadu.txt; "%1".."%4" stand for the arguments.
enum class Msg {
  Reading = 1,    // Reading %1 for the %2
  FileNotFound,   // %1 not found: compile the program first
  FileBad,        // %1 is no program file: %2
  NoDevice,       // which part? give --device
  UnknownDevice,  // %1: no part with a serial loader
  OutsideMemory,  // %1 has words past the end of program memory: %2
  CannotOpen,     // %1 cannot be opened: %2
  Waiting,        // Waiting for the loader on %1
  NoLoader,       // no loader answers on %1: hold the loader pin and reset the chip
  Connected,      // The loader answers on %1
  Protected,      // protected words differ at %1: nothing written
  Comparing,      // Reading the chip: %1 words
  Plan,           // %1 of %2 blocks differ: %3 words to write
  Retry,          // block at %1: %2, try %3 of %4
  BlockFailed,    // stopped at the block at %1 (%2); new: %3; old: %4
  EchoLost,       // echo lost: %1 (heard: %2)
  PortGone,       // the port %1 is gone
  NoFlash,        // this chip's loader cannot read program memory (%1)
  Unchanged,      // the chip holds this program already
  Started,        // written and verified: %1 words in %2 s; the program starts
  NoStart,        // Q not answered: %1
  Cancelled,      // cancelled: the chip stays in the loader
  Figures,        // %1 bytes sent, %2 received, %3 s; the line needs %4 s at 9600 baud
  Ranges,         // new program: %1; old program: %2
  Silent,         // the loader stopped answering (%1)
};

struct Note {
  Msg number;
  std::vector<std::string> args;
};

enum class Outcome {
  Done,
  NoLoader,
  Protected,
  NoFlash,
  Silent,
  BlockFailed,
  LinkLost,
  PortGone,
  Cancelled,
  NoStart
};

struct DownloadOptions {
  std::chrono::milliseconds connectWithin{10000};
  std::chrono::milliseconds probeAnswerWithin{60};
  int attempts = 3;  // tries of one block before the download stops
};

// What a finished download measured, for its last line and the timing figures.
struct DownloadFigures {
  int blocks = 0, changedBlocks = 0, wordsWritten = 0;
  long bytesSent = 0, bytesReceived = 0;
  double seconds = 0;
  // The one wire carries our bytes and the loader's answers, and we hear all of them: what came
  // back is what the line had to carry, ten bit times a byte.
  double lineBoundSeconds() const { return bytesReceived * 10.0 / 9600.0; }
};

class Download {
 public:
  Download(const ProgramFile& file, LoaderLink& link, std::string portName, DownloadOptions options = {});

  std::function<void(const Note&)> onNote;
  std::function<void(int done, int total)> onProgress;
  // Set from another thread; looked at between blocks, so a block is never left half written.
  const std::atomic<bool>* cancel = nullptr;
  // The loader's own words at the program's end (modes 0 and 2): refused like the first ones.
  unsigned loaderFirst = 0, loaderEnd = 0;

  Outcome run();
  const DownloadFigures& figures() const { return m_figures; }

 private:
  struct Block {
    unsigned first;                // word index
    std::vector<uint16_t> chip;    // as read
    std::vector<uint16_t> wanted;  // the chip's words with the file's put in
    bool differs = false;
    bool loaded = false;  // written and read back right
  };

  bool connect();
  bool readChip();
  bool protectedWordsAgree();
  bool writeBlock(Block& block);
  bool stopOnLink(LinkStatus status);
  bool cancelled() const { return cancel && cancel->load(); }
  bool isProtected(unsigned word) const;
  void note(Msg number, std::vector<std::string> args = {});
  std::string rangesText(bool newProgram) const;
  uint16_t mask(uint16_t word) const { return m_file.target.byteAddresses ? word : word & 0x3FFF; }

  const ProgramFile& m_file;
  LoaderLink& m_link;
  std::string m_port;
  DownloadOptions m_options;
  std::vector<Block> m_blocks;
  DownloadFigures m_figures;
  Outcome m_stop = Outcome::Done;
};

// The loader of a build as its listing BASE.LST shows it: its words [$$SPBIOS, $$SPBEND) as word
// indexes, and whether it has the read command ($$SPREAD), which parts without flash access lack.
struct ListedLoader {
  bool found = false;
  unsigned first = 0, end = 0;
  bool reachesFlash = false;
};
ListedLoader loaderOfListing(const std::string& base, bool byteAddresses);

}  // namespace ky::host
