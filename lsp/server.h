// The language server's requests and notifications, apart from the transport: each message body
// goes in, each answer body comes out through the sink. Compilations wait for a quiet spell after
// the last change (the debounce) unless a request needs the buffer's state now.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/core/helpsource.h"
#include "lsp/analysis.h"

namespace ky::lsp {

using Clock = std::chrono::steady_clock;

class Server {
 public:
  using Sink = std::function<void(const std::string& body)>;
  Server(const Analyzer& analyzer, std::vector<tav::HelpEntry> help, Sink sink, int debounceMs);

  void handle(const std::string& body);
  // When the next waiting compilation is due; nullopt when none waits.
  std::optional<Clock::time_point> nextDue() const;
  void runDue(Clock::time_point now);

  bool exited() const { return m_exited; }
  int exitCode() const { return m_shutdown ? 0 : 1; }

 private:
  struct Document {
    std::string path;
    std::string text;
    std::vector<std::string> lines;
    Analysis analysis;
    bool analysed = false;
    std::optional<Clock::time_point> due;
    // An include file is checked as part of the open program that reads it: that program's URI.
    std::string program;
  };

  void dispatch(const nlohmann::json& msg);
  nlohmann::json request(const std::string& method, const nlohmann::json& params);
  void notification(const std::string& method, const nlohmann::json& params);
  void send(const nlohmann::json& msg);
  void respondError(const nlohmann::json& id, int code, const std::string& text);

  Document* document(const nlohmann::json& params);
  Document& fresh(Document& doc, const std::string& uri);
  void analyse(Document& doc, const std::string& uri, bool asProgram = false);
  // The open program (itself compiled, not an include) that reads `doc`, and its URI.
  std::pair<Document*, std::string> programOf(const Document& doc);
  // What the program's compilation says of an include file open beside it.
  void takeFromProgram(Document& include, const std::string& uri, const Document& program,
                       const std::string& programUri);
  nlohmann::json includeReferences(const std::string& file);
  std::optional<std::vector<std::string>> linesOfFile(const std::string& path);
  void publish(const Document& doc, const std::string& uri);

  nlohmann::json initialize();
  nlohmann::json completion(Document& doc, const nlohmann::json& pos);
  nlohmann::json hover(Document& doc, const nlohmann::json& pos);
  nlohmann::json definition(Document& doc, const std::string& uri, const nlohmann::json& pos);
  nlohmann::json references(Document& doc, const std::string& uri, const nlohmann::json& pos);
  nlohmann::json documentSymbols(Document& doc);
  nlohmann::json foldingRanges(Document& doc);
  // Runs the chain on the saved file and says the HEX and its size.
  nlohmann::json build(const std::string& uri);

  const Analyzer& m_analyzer;
  std::vector<tav::HelpEntry> m_help;
  Sink m_sink;
  int m_debounceMs;
  std::map<std::string, Document> m_docs;  // by URI
  bool m_shutdown = false;
  bool m_exited = false;
};

// "file:///a%20b/x.bas" -> "/a b/x.bas"; other schemes give a name under "/untitled/".
std::string PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);
// Byte offset in a UTF-8 line of a UTF-16 column, and back.
size_t ByteColumn(const std::string& line, int utf16Column);
int Utf16Column(const std::string& line, size_t byteColumn);
// Byte offset in a whole text of a position (a line past the end: the end of the text).
size_t TextOffset(const std::string& text, int line, int utf16Column);

// The help source of the editor, built into the server.
extern const char* const kHelpSource;

}  // namespace ky::lsp
