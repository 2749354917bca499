/*
 * Speaks the language-server protocol for BASIC buffers. handle parses a message body, dispatch
 * sends requests and notifications to request and notification, and both act on m_docs, the open
 * buffers by URI. An edit only marks a document due; the main loop asks nextDue how long to wait
 * and then calls runDue, which analyses the due documents with the Analyzer and publishes their
 * diagnostics. An include file that an open program reads is not compiled alone: it takes its
 * share of the program's analysis through takeFromProgram, and analysing a program refreshes the
 * include files open beside it. Requests first bring their document up to date through fresh, then
 * answer from its Analysis and lines, converting between UTF-16 columns and byte offsets.
 */
#include "lsp/server.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/keywords.h"
#include "editor/core/collapse.h"
#include "editor/core/sidefiles.h"
#include "editor/core/wordlists.h"

namespace ky::lsp {

using nlohmann::json;

namespace {

// JSON-RPC error codes
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;

// LSP enumerations used here
constexpr int kSeverityError = 1, kSeverityWarning = 2, kSeverityInformation = 3;
constexpr int kItemField = 5, kItemVariable = 6, kItemKeyword = 14, kItemConstant = 21, kItemEnumMember = 20,
              kItemFunction = 3;
constexpr int kSymbolFunction = 12, kSymbolVariable = 13, kSymbolEvent = 24, kSymbolFile = 1;
// source files larger than this are not read for references or definitions
constexpr std::uintmax_t kLargestSource = 4 << 20;

// A method this server does not know.
struct UnknownMethod : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The replace handler swaps invalid UTF-8 for U+FFFD instead of throwing, so a stray CP1252 byte
// in a string cannot stop a message from being sent.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json position(int line, int character) { return {{"line", line}, {"character", character}}; }

// A line past the end is taken as empty, so both of its columns become 0.
json range(const std::vector<std::string>& lines, int line, size_t fromByte, size_t toByte) {
  const std::string& text = line < static_cast<int>(lines.size()) ? lines[line] : std::string();
  return {{"start", position(line, Utf16Column(text, fromByte))},
          {"end", position(line, Utf16Column(text, toByte))}};
}

json wholeLine(const std::vector<std::string>& lines, int line) {
  size_t length = line < static_cast<int>(lines.size()) ? lines[line].size() : 0;
  return range(lines, line, 0, length);
}

// The name under the cursor and where it starts, in bytes.
std::pair<std::string, size_t> wordAt(const std::vector<std::string>& lines, const json& pos) {
  // The cursor's UTF-16 column becomes a byte offset clamped to the line, and the word grows both
  // ways over name characters, so a cursor just after "COUNT" still finds COUNT. A word that
  // starts in a remark gives an empty name.
  int line = pos.at("line").get<int>();
  if (line < 0 || line >= static_cast<int>(lines.size())) return {};
  const std::string& text = lines[line];
  size_t at = std::min(ByteColumn(text, pos.at("character").get<int>()), text.size());
  size_t from = at, to = at;
  while (from > 0 && isNameChar(text[from - 1])) --from;
  while (to < text.size() && isNameChar(text[to])) ++to;
  if (from >= CodePart(text).size()) return {};  // in a remark
  return {text.substr(from, to - from), from};
}

// Only labels and DEFINEs are found, and the first one with the name wins.
const Definition* findDefinition(const Analysis& a, const std::string& name) {
  for (const Definition& d : a.definitions)
    if ((d.kind == Definition::Label || d.kind == Definition::Define) && d.name == name) return &d;
  return nullptr;
}

std::string kindText(char kind) {
  switch (kind) {
    case 'B': return "byte";
    case 'W': return "word";
    case 'D': return "double word";
    case 'X': return "register";
    case 'C': return "constant";
    default: return "name";
  }
}

// At least two hex digits: 5 gives "0x05", 419 gives "0x1A3".
std::string hex(long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%02lX", v);
  return buf;
}

// Quotes are stripped, ".inc" is added to a name without a dot, and a relative name is taken from
// the document's folder: "lcd" in /p/main.bas gives /p/lcd.inc before resolveFile.
std::string includePath(const std::string& docPath, std::string name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.find('.') == std::string::npos) name += ".inc";
  if (name.empty() || name[0] != '/') name = folderOf(docPath) + name;
  return resolveFile(name);
}

// A name a statement can use: the compiler's tokenizer refuses one letter and more than 16.
bool nameInReach(const std::string& name) {
  // "X" fails (one letter), "1ABC" fails (a digit first), "PORTB" passes; an 18-character name
  // fails.
  constexpr size_t kLongestName = 16;
  return name.size() >= 2 && name.size() <= kLongestName &&
         !std::isdigit(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), isNameChar);
}

// Paths compare without regard to case.
bool samePath(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// Whether the program reads the file: by its last compilation, or by its $INCLUDE lines.
bool readsFile(const std::string& programPath, const Analysis& a, const std::string& file) {
  // The names the compiler read come first, then the file's own $INCLUDE lines, so a file is found
  // even when the last compilation never reached it.
  for (const std::string& name : a.includes)
    if (samePath(name, file)) return true;
  for (const Definition& d : a.definitions)
    if (d.kind == Definition::Include && samePath(includePath(programPath, d.name), file)) return true;
  return false;
}

// Runs a program of the suite with standard output and error caught; the exit status is returned.
int runCaught(const std::string& executable, const std::vector<std::string>& args, const std::string& folder,
              std::string& output) {
  // Returns -1 when the pipe or the fork fails, 127 when the child cannot change folder or start
  // the program, and 128 plus the signal when the child is killed. Output and errors share one
  // pipe, so they interleave as written. The pipe is read to its end before the wait, so a child
  // with a lot of output never blocks on a full pipe.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child's input is /dev/null, so it cannot read from the protocol stream on the server's
    // standard input.
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Server::Server(const Analyzer& analyzer, std::vector<tav::HelpEntry> help, Sink sink, int debounceMs)
    : m_analyzer(analyzer), m_help(std::move(help)), m_sink(std::move(sink)), m_debounceMs(debounceMs) {}

void Server::send(const json& msg) { m_sink(dump(msg)); }

// Each error is logged to standard error and also answered to the client.
void Server::respondError(const json& id, int code, const std::string& text) {
  std::cerr << "ky-lsp: " << text << "\n";
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

// A body that is not JSON is answered with a null id, since its id cannot be read.
void Server::handle(const std::string& body) {
  json msg;
  try {
    msg = json::parse(body);
  } catch (const std::exception& e) {
    respondError(nullptr, kParseError, std::string("malformed message: ") + e.what());
    return;
  }
  dispatch(msg);
}

void Server::dispatch(const json& msg) {
  // A message without a method string is an answer or a stray value. Only one that looks like a
  // request (an id, but neither result nor error) gets an Invalid Request reply; the others are
  // dropped.
  if (!msg.is_object() || !msg.contains("method") || !msg["method"].is_string()) {
    // answers to requests of ours (we send none) and stray values
    if (msg.is_object() && msg.contains("id") && !msg.contains("result") && !msg.contains("error"))
      respondError(msg["id"], kInvalidRequest, "a request without a method");
    return;
  }
  std::string method = msg["method"];
  json params = msg.contains("params") ? msg["params"] : json::object();
  // A message with an id is a request and gets exactly one answer; one without an id is a
  // notification and gets none.
  bool isRequest = msg.contains("id");
  try {
    if (!isRequest) {
      notification(method, params);
      return;
    }
    // After shutdown every request is refused; exit is handled as a notification.
    if (m_shutdown && method != "exit") {
      respondError(msg["id"], kInvalidRequest, "the server is shutting down");
      return;
    }
    json result = request(method, params);
    send({{"jsonrpc", "2.0"}, {"id", msg["id"]}, {"result", result}});
  } catch (const UnknownMethod&) {
    if (isRequest) respondError(msg["id"], kMethodNotFound, "unknown method " + method);
  } catch (const std::exception& e) {
    if (isRequest) respondError(msg["id"], kInvalidParams, method + ": " + e.what());
    else std::cerr << "ky-lsp: " << method << ": " << e.what() << "\n";
  }
}

json Server::request(const std::string& method, const json& params) {
  // initialize and shutdown work even when the compiler's data files are missing; every other
  // request fails then.
  if (method == "initialize") return initialize();
  if (method == "shutdown") {
    m_shutdown = true;
    return nullptr;
  }
  if (!m_analyzer.ready()) throw std::runtime_error("the compiler's data files are missing");
  if (method == "workspace/executeCommand") {
    if (params.at("command") != "ky.build") throw std::runtime_error("unknown command");
    return build(params.at("arguments").at(0).get<std::string>());
  }
  if (method.starts_with("textDocument/")) {
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto it = m_docs.find(uri);
    // A buffer read this way stays in m_docs, with analysed false and no due time, until a didOpen
    // replaces it or a didClose removes it.
    if (it == m_docs.end()) {
      // a buffer the client never opened: read it from the disk
      Document doc;
      doc.path = PathOfUri(uri);
      doc.text = ToUtf8(diskFiles().readBytes(doc.path).value_or(""));
      doc.lines = SplitLines(doc.text);
      it = m_docs.emplace(uri, std::move(doc)).first;
    }
    // The document is analysed now if an edit left it stale, so the answer never uses an analysis
    // older than its text.
    Document& doc = fresh(it->second, uri);
    // Cuts "textDocument/", 13 characters, leaving e.g. "hover".
    std::string what = method.substr(13);
    if (what == "completion") return completion(doc, params.at("position"));
    if (what == "hover") return hover(doc, params.at("position"));
    if (what == "definition") return definition(doc, uri, params.at("position"));
    if (what == "references") return references(doc, uri, params.at("position"));
    if (what == "documentSymbol") return documentSymbols(doc);
    if (what == "foldingRange") return foldingRanges(doc);
    if (what == "codeAction") {
      // A buffer with no file behind it, which PathOfUri puts under /untitled/, gets no Build
      // action.
      if (doc.path.starts_with("/untitled/")) return json::array();
      json command = {{"title", "Build"}, {"command", "ky.build"}, {"arguments", json::array({uri})}};
      return json::array({{{"title", "Build"}, {"kind", "source"}, {"command", command}}});
    }
  }
  throw UnknownMethod(method);
}

void Server::notification(const std::string& method, const json& params) {
  if (method == "exit") {
    m_exited = true;
    return;
  }
  if (method == "textDocument/didOpen") {
    const json& td = params.at("textDocument");
    std::string uri = td.at("uri");
    // Any entry already there, such as one read from the disk by a request, is replaced whole.
    Document& doc = m_docs[uri];
    doc = Document{};
    doc.path = PathOfUri(uri);
    doc.text = td.at("text");
    doc.lines = SplitLines(doc.text);
    doc.due = Clock::now();  // a new buffer is checked at once
  } else if (method == "textDocument/didChange") {
    std::string uri = params.at("textDocument").at("uri");
    auto it = m_docs.find(uri);
    if (it == m_docs.end()) throw std::runtime_error("change of a buffer not open: " + uri);
    for (const json& change : params.at("contentChanges")) {
      // A change without a range replaces the whole text. Ranged changes apply in order, each
      // against the text left by the one before; to is at least from, so a reversed range only
      // inserts.
      if (!change.contains("range")) {
        it->second.text = change.at("text");
        continue;
      }
      std::string& text = it->second.text;
      const json& r = change.at("range");
      size_t from = TextOffset(text, r.at("start").at("line"), r.at("start").at("character"));
      size_t to = std::max(from, TextOffset(text, r.at("end").at("line"), r.at("end").at("character")));
      text.replace(from, to - from, change.at("text").get<std::string>());
    }
    it->second.lines = SplitLines(it->second.text);
    // Analysis waits for the debounce time after the last edit, so quick typing causes one
    // compilation.
    auto due = Clock::now() + std::chrono::milliseconds(m_debounceMs);
    // the programs that include this buffer are checked again with it
    for (auto& [otherUri, other] : m_docs)
      if (&other != &it->second && other.program.empty() &&
          readsFile(other.path, other.analysis, it->second.path)) {
        other.analysed = false;
        other.due = due;
      }
    it->second.analysed = false;
    it->second.due = due;
  } else if (method == "textDocument/didClose") {
    std::string uri = params.at("textDocument").at("uri");
    // Documents that had taken their analysis from the closed one become programs of their own
    // again and are checked at once.
    m_docs.erase(uri);
    // its include files are checked again, through another program or on their own
    for (auto& [otherUri, other] : m_docs)
      if (other.program == uri) {
        other.program.clear();
        other.analysed = false;
        other.due = Clock::now();
      }
    // An empty list clears what the client still shows for the closed buffer.
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  } else if (method == "textDocument/didSave" || method == "initialized" || method.starts_with("$/")) {
    // nothing to do: the buffer is what is checked
  } else {
    std::cerr << "ky-lsp: notification " << method << " ignored\n";
  }
}

// The earliest due time of any document; with none due the main loop polls without a timeout.
std::optional<Clock::time_point> Server::nextDue() const {
  std::optional<Clock::time_point> next;
  for (const auto& [uri, doc] : m_docs)
    if (doc.due && (!next || *doc.due < *next)) next = doc.due;
  return next;
}

// analyse may also analyse other documents and clear their due time, but it never inserts or
// erases entries, so the loop over m_docs stays valid.
void Server::runDue(Clock::time_point now) {
  for (auto& [uri, doc] : m_docs)
    if (doc.due && *doc.due <= now) analyse(doc, uri);
}

Server::Document& Server::fresh(Document& doc, const std::string& uri) {
  if (!doc.analysed) analyse(doc, uri);
  return doc;
}

// The first open document in URI order that is itself a program and reads doc; its URI is returned
// too, for the include's program field.
std::pair<Server::Document*, std::string> Server::programOf(const Document& doc) {
  for (auto& [uri, other] : m_docs)
    if (&other != &doc && other.program.empty() && readsFile(other.path, other.analysis, doc.path))
      return {&other, uri};
  return {nullptr, ""};
}

void Server::takeFromProgram(Document& include, const std::string& uri, const Document& program,
                             const std::string& programUri) {
  // The include shares the program's device, symbols and labels, but lists its own definitions and
  // only the diagnostics about its own file.
  Analysis a = program.analysis;
  a.definitions = ScanDefinitions(include.lines);
  a.hasDeviceLine = true;  // the program's device is the one
  a.diagnostics.clear();
  for (const Diagnostic& d : program.analysis.diagnostics)
    if (!d.file.empty() && samePath(d.file, include.path)) {
      Diagnostic own = d;
      own.file.clear();
      // Inside the include a message shows at its own line, so programLine becomes that line and
      // the file is cleared.
      own.programLine = d.line;
      a.diagnostics.push_back(own);
    }
  include.analysis = std::move(a);
  include.program = programUri;
  include.analysed = true;
  include.due.reset();
  publish(include, uri);
}

void Server::analyse(Document& doc, const std::string& uri, bool asProgram) {
  // A program that reads doc is analysed first when it is stale, and that run passes its result to
  // doc. asProgram skips the lookup so the program itself is not sent on to another one.
  if (!asProgram) {
    auto [program, programUri] = programOf(doc);
    if (program) {
      // an include file is checked through its program, for the program's device
      if (program->analysed) takeFromProgram(doc, uri, *program, programUri);
      else analyse(*program, programUri, true);
      // Covers a program whose new analysis no longer names this file: doc still takes the
      // program's analysis, with none of its messages.
      if (!doc.analysed) takeFromProgram(doc, uri, *program, programUri);
      return;
    }
  }
  // The compiler reads include files from the open buffers before the disk, matched by path
  // without regard to case.
  OpenBuffers buffers = [this](const std::string& path) -> std::optional<std::string> {
    for (const auto& [u, d] : m_docs)
      if (upper(d.path) == upper(path)) return d.text;
    return std::nullopt;
  };
  doc.analysis = m_analyzer.analyze(doc.path, doc.text, buffers);
  doc.analysed = true;
  doc.program.clear();
  doc.due.reset();
  std::cerr << "ky-lsp: " << doc.path << " checked in " << doc.analysis.compileMs << " ms\n";
  publish(doc, uri);
  // the include files open beside it show their own part of what was found
  for (auto& [otherUri, other] : m_docs)
    if (&other != &doc)
      for (const std::string& name : doc.analysis.includes)
        if (samePath(name, other.path)) {
          takeFromProgram(other, otherUri, doc, uri);
          break;
        }
}

void Server::publish(const Document& doc, const std::string& uri) {
  const Analysis& a = doc.analysis;
  json list = json::array();
  for (const Diagnostic& d : a.diagnostics) {
    json item = {{"severity", d.error ? kSeverityError : kSeverityWarning}, {"source", d.source}};
    if (d.number > 0) item["code"] = d.number;
    if (d.file.empty()) {
      item["range"] = wholeLine(doc.lines, d.line);
      item["message"] = ToUtf8(d.text);
    } else {
      // a message about an include file is shown at the line that reads it
      item["range"] = wholeLine(doc.lines, d.programLine);
      item["message"] = ToUtf8(fileNamePart(d.file) + " (" + std::to_string(d.line + 1) + "): " + d.text);
    }
    list.push_back(item);
  }
  // The note that the default device was used goes on the first line.
  if (!a.hasDeviceLine)
    list.push_back({{"range", wholeLine(doc.lines, 0)},
                    {"severity", kSeverityInformation},
                    {"source", "Ky_DOD16"},
                    {"message", "no DEVICE line: compiled for the default device " + a.device}});
  send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", {{"uri", uri}, {"diagnostics", list}}}});
}

// "change": 2 asks for incremental edits, which didChange applies by range; columns are UTF-16 as
// declared.
json Server::initialize() {
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", false}}},
            {"completionProvider", {{"triggerCharacters", json::array({","})}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"codeActionProvider", true},
            {"executeCommandProvider", {{"commands", json::array({"ky.build"})}}}}},
          {"serverInfo", {{"name", "ky-lsp"}, {"version", "0.1"}}}};
}

// Runs Ky_BAS on the saved file in its own folder. The build counts as done only when Ky_BAS exits
// with 0 and the last non-empty output line matches: ".../PROG.HEX: 812 of 1024 words (79 %), ..."
// gives hex ".../PROG.HEX" and words 812.
json Server::build(const std::string& uri) {
  std::string path = PathOfUri(uri);
  std::string output;
  int status = runCaught(m_analyzer.programDir() + "Ky_BAS", {"--console", fileNamePart(path)},
                         folderOf(path), output);
  std::vector<std::string> lines = SplitLines(output);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // a finished chain ends with ".../NAME.HEX: N of M words (P %), RAM U of T bytes"
  static const std::regex kHexLine(R"(^(.*\.HEX): (\d+) (?:of \d+ )?words?\b.*$)", std::regex::icase);
  std::smatch m;
  json result = {{"exitCode", status}, {"output", ToUtf8(output)}};
  std::string said;
  if (status == 0 && !lines.empty() && std::regex_match(lines.back(), m, kHexLine)) {
    result["hex"] = m[1].str();
    result["words"] = std::stoi(m[2].str());
    said = "Build: " + lines.back();
  } else {
    said = "Build failed" + (lines.empty() ? std::string() : ": " + lines.back());
  }
  auto open = m_docs.find(uri);
  // A file that cannot be read also counts as different from the buffer.
  if (open != m_docs.end() && diskFiles().readBytes(path) != utf8ToCp1252(open->second.text))
    said += " (the file as saved, not the buffer)";
  // The message type is 3 (information) on success and 1 (error) otherwise.
  send({{"jsonrpc", "2.0"},
        {"method", "window/showMessage"},
        {"params", {{"type", status == 0 ? 3 : 1}, {"message", ToUtf8(said)}}}});
  return result;
}

json Server::completion(Document& doc, const json& pos) {
  json items = json::array();
  int line = pos.at("line").get<int>();
  std::string before;
  // Only the text before the cursor decides what is offered.
  if (line >= 0 && line < static_cast<int>(doc.lines.size()))
    before = doc.lines[line].substr(0, ByteColumn(doc.lines[line], pos.at("character").get<int>()));
  const Analysis& a = doc.analysis;
  // On the DEVICE line: the device names, then the chosen device's options.
  static const std::regex kDeviceLine(R"(^\s*(DEFINE\s+)?DEVICE\s+[^,]*(,?))", std::regex::icase);
  std::smatch m;
  // Group 2 is the comma after the device name: before it device names are offered, after it the
  // chosen device's options.
  if (std::regex_search(before, m, kDeviceLine)) {
    if (m[2].length() > 0) {
      for (const std::string& o : a.deviceOptions)
        items.push_back({{"label", o}, {"kind", kItemEnumMember}, {"detail", "option of " + a.device}});
    } else {
      for (const std::string& d : m_analyzer.deviceNames())
        items.push_back({{"label", d}, {"kind", kItemEnumMember}, {"detail", "device"}});
    }
    return items;
  }
  // Keywords are numbered from 1 to kKeywordCount; operators are left out.
  for (int k = 1; k <= compiler::kKeywordCount; ++k) {
    std::string word(compiler::KeywordAt(k));
    if (tav::kindOfReservedWord(word) != tav::WordKind::Operator)
      items.push_back({{"label", word}, {"kind", kItemKeyword}});
  }
  std::map<std::string, bool> own;
  for (const Definition& d : a.definitions) {
    if (d.kind != Definition::Label && d.kind != Definition::Define) continue;
    own[d.name] = true;
    json item = {{"label", d.name}};
    if (d.kind == Definition::Label) {
      item["kind"] = kItemFunction;
      item["detail"] = "label";
    } else {
      auto s = a.symbols.find(d.name);
      // A DEFINE the compiler gave no symbol for gets the kind 0, shown as "name".
      char kind = s == a.symbols.end() ? 0 : s->second.kind;
      item["kind"] = kind == 'C' ? kItemConstant : kItemVariable;
      item["detail"] = kindText(kind);
    }
    items.push_back(item);
  }
  const std::vector<std::string>& runtime = m_analyzer.runtimeRegisters(a.device);
  for (const auto& [name, info] : a.symbols) {
    // Symbols the text defines were offered above; the rest are offered only if a statement can
    // name them.
    if (own.count(name) || !nameInReach(name)) continue;
    bool ofRuntime = std::find(runtime.begin(), runtime.end(), name) != runtime.end();
    items.push_back({{"label", name},
                     {"kind", kItemField},
                     {"detail", ofRuntime ? "runtime register" : "register of " + a.device}});
  }
  return items;
}

json Server::hover(Document& doc, const json& pos) {
  // Tried in this order: a label with its word address, a symbol of known kind or defined by the
  // text, a help entry, and last the raw replacement.
  auto [word, from] = wordAt(doc.lines, pos);
  if (word.empty()) return nullptr;
  std::string name = upper(word);
  const Analysis& a = doc.analysis;
  std::string text;
  const Definition* def = findDefinition(a, name);
  auto sym = a.symbols.find(name);
  if (def && def->kind == Definition::Label) {
    text = "label **" + name + "**";
    auto words = a.labelWords.find(name);
    if (words != a.labelWords.end()) {
      text += " at word " + hex(words->second);
      // Page is the word count divided by the page size: word 2100 with a page size of 2048 reads
      // "at word 0x834, page 1".
      if (a.pageSize > 0) text += ", page " + std::to_string(words->second / a.pageSize);
    }
  } else if (sym != a.symbols.end() && (def || sym->second.kind != 0)) {
    const SymbolInfo& s = sym->second;
    if (s.kind == 'C') text = "constant **" + name + "** = " + std::to_string(s.address);
    else
      text = kindText(s.kind) + " **" + name + "**, bank " + std::to_string(s.bank) + ", address " +
             hex(s.address);
  }
  if (text.empty())
    for (const tav::HelpEntry& e : m_help)
      if (std::find(e.words.begin(), e.words.end(), name) != e.words.end()) {
        text = "```\n";
        for (const std::string& l : e.syntax) text += l + "\n";
        text += "```\n" + e.text;
        if (!e.example.empty()) {
          text += "\n\n```\n";
          for (const std::string& l : e.example) text += l + "\n";
          text += "```";
        }
        break;
      }
  if (text.empty() && sym != a.symbols.end())
    text = "**" + name + "**: " + sym->second.replacement + " (" + a.device + ")";
  if (text.empty()) return nullptr;
  int line = pos.at("line").get<int>();
  return {{"contents", {{"kind", "markdown"}, {"value", ToUtf8(text)}}},
          {"range", range(doc.lines, line, from, from + word.size())}};
}

json Server::definition(Document& doc, const std::string& uri, const json& pos) {
  // On an $INCLUDE line the answer is the start of the included file, wherever the cursor stands
  // on that line.
  int line = pos.at("line").get<int>();
  for (const Definition& d : doc.analysis.definitions)
    if (d.kind == Definition::Include && d.line == line)
      return {{"uri", UriOfPath(includePath(doc.path, d.name))},
              {"range", {{"start", position(0, 0)}, {"end", position(0, 0)}}}};
  auto [word, from] = wordAt(doc.lines, pos);
  const std::string name = upper(word);
  if (const Definition* def = findDefinition(doc.analysis, name))
    return {{"uri", uri},
            {"range", range(doc.lines, def->line, def->column, def->column + def->name.size())}};
  if (name.empty()) return nullptr;
  // A subroutine or constant of another file: the include files this one reads, the programs that
  // read this one and their other include files.
  std::vector<std::string> files;
  // Searched in order: the files this one includes, then each open document whose $INCLUDE lines
  // read this one, followed by that document's own includes. The first match wins.
  auto addIncludesOf = [&](const std::string& path, const std::vector<Definition>& defs) {
    for (const Definition& d : defs)
      if (d.kind == Definition::Include) files.push_back(includePath(path, d.name));
  };
  addIncludesOf(doc.path, doc.analysis.definitions);
  for (const auto& [otherUri, other] : m_docs) {
    if (otherUri == uri) continue;
    // Other documents are scanned from their current lines, not from their last analysis.
    std::vector<Definition> defs = ScanDefinitions(other.lines);
    bool readsThis = std::any_of(defs.begin(), defs.end(), [&](const Definition& d) {
      return d.kind == Definition::Include && samePath(includePath(other.path, d.name), doc.path);
    });
    if (!readsThis) continue;
    files.push_back(other.path);
    addIncludesOf(other.path, defs);
  }
  for (const std::string& file : files) {
    if (samePath(file, doc.path)) continue;
    std::optional<std::vector<std::string>> lines = linesOfFile(file);
    if (!lines) continue;
    for (const Definition& d : ScanDefinitions(*lines))
      if ((d.kind == Definition::Label || d.kind == Definition::Define) && d.name == name)
        return {{"uri", UriOfPath(file)},
                {"range", range(*lines, d.line, d.column, d.column + d.name.size())}};
  }
  return nullptr;
}

// The lines of a source file: its open buffer first, then the disk.
std::optional<std::vector<std::string>> Server::linesOfFile(const std::string& path) {
  for (const auto& [uri, doc] : m_docs)
    if (samePath(doc.path, path)) return doc.lines;
  // A file that cannot be read or is larger than kLargestSource gives nothing; the bytes it gives
  // pass through ToUtf8.
  if (auto bytes = diskFiles().readBytes(path, kLargestSource)) return SplitLines(ToUtf8(*bytes));
  return std::nullopt;
}

json Server::includeReferences(const std::string& file) {
  json out = json::array();
  std::vector<std::string> seen;
  auto linesIncluding = [&](const std::string& uri, const std::string& path,
                            const std::vector<std::string>& lines) {
    seen.push_back(upper(path));
    for (const Definition& d : ScanDefinitions(lines))
      if (d.kind == Definition::Include && samePath(includePath(path, d.name), file))
        out.push_back({{"uri", uri}, {"range", range(lines, d.line, d.column, d.column + d.name.size())}});
  };
  for (const auto& [uri, doc] : m_docs) linesIncluding(uri, doc.path, doc.lines);
  // the programs and include files beside it that are not open
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folderOf(file), error)) {
    std::string name = entry.path().string(), ext = upper(entry.path().extension().string());
    if ((ext == ".BAS" || ext == ".INC") && entry.is_regular_file(error) &&
        std::find(seen.begin(), seen.end(), upper(name)) == seen.end())
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (auto bytes = diskFiles().readBytes(name, kLargestSource))
      linesIncluding(UriOfPath(name), name, SplitLines(ToUtf8(*bytes)));
  return out;
}

json Server::references(Document& doc, const std::string& uri, const json& pos) {
  int line = pos.at("line").get<int>();
  // On an $INCLUDE line the references are the lines that include the same file.
  for (const Definition& d : ScanDefinitions(doc.lines))
    if (d.kind == Definition::Include && d.line == line)
      return includeReferences(includePath(doc.path, d.name));
  auto [word, from] = wordAt(doc.lines, pos);
  json out = json::array();
  std::string name = upper(word);
  if (name.empty()) return out;
  // Only this document is searched, as text: whole words, without regard to case, outside strings
  // and remarks. For CNT, "CNT2 = CNT + 1" gives only the second match.
  for (int n = 0; n < static_cast<int>(doc.lines.size()); ++n) {
    std::string code = CodePart(doc.lines[n]);
    std::string up = upper(code);
    bool quoted = false;
    for (size_t i = 0; i < up.size(); ++i) {
      if (up[i] == '"') quoted = !quoted;
      if (quoted || (i > 0 && isNameChar(up[i - 1])) || up.compare(i, name.size(), name) != 0) continue;
      if (i + name.size() < up.size() && isNameChar(up[i + name.size()])) continue;
      out.push_back({{"uri", uri}, {"range", range(doc.lines, n, i, i + name.size())}});
    }
  }
  return out;
}

json Server::documentSymbols(Document& doc) {
  json out = json::array();
  for (const Definition& d : doc.analysis.definitions) {
    // The range covers the whole line; the selection range covers only the name.
    int kind = d.kind == Definition::Label       ? kSymbolFunction
               : d.kind == Definition::Define    ? kSymbolVariable
               : d.kind == Definition::Interrupt ? kSymbolEvent
                                                 : kSymbolFile;
    json r = range(doc.lines, d.line, d.column, d.column + d.name.size());
    out.push_back(
        {{"name", d.name}, {"kind", kind}, {"range", wholeLine(doc.lines, d.line)}, {"selectionRange", r}});
  }
  return out;
}

json Server::foldingRanges(Document& doc) {
  // the blocks that open and close on lines of their own
  static const std::map<std::string, std::string> kClosers = {
      {"FOR", "NEXT"}, {"INTPROC", "INTEND"}, {"ASM", "ENDASM"}, {"$IF", "$ENDIF"}};
  json out = json::array();
  // the regions the user made in the editor, kept in its collapse file beside the source
  if (auto clp = diskFiles().readLines(tav::collapseFileName(doc.path)))
    for (const tav::Region& r : tav::decodeCollapse(*clp))
      if (r.end < static_cast<int>(doc.lines.size()))
        out.push_back({{"startLine", r.start}, {"endLine", r.end}});
  std::vector<std::pair<std::string, int>> open;
  for (int n = 0; n < static_cast<int>(doc.lines.size()); ++n) {
    std::string code = upper(CodePart(doc.lines[n]));
    size_t p = code.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    size_t colon = code.find(':', p);
    size_t end = p;
    while (end < code.size() && isNameChar(code[end])) ++end;
    // The colon must follow the first word directly, as in "L1: FOR I = 1 TO 5", before the block
    // word is read after it.
    if (colon == end) {  // a label first
      p = code.find_first_not_of(" \t", colon + 1);
      if (p == std::string::npos) continue;
      end = p;
      while (end < code.size() && isNameChar(code[end])) ++end;
    }
    std::string word = code.substr(p, end - p);
    // Opened blocks form a stack; a closer counts only when it matches the innermost open block,
    // and blocks never closed give no range.
    if (kClosers.count(word)) {
      open.push_back({kClosers.at(word), n});
    } else if (!open.empty() && word == open.back().first) {
      // A block closing on the line it opened on gives no range.
      if (n > open.back().second) out.push_back({{"startLine", open.back().second}, {"endLine", n}});
      open.pop_back();
    }
  }
  return out;
}

std::string PathOfUri(const std::string& uri) {
  std::string rest;
  if (uri.starts_with("file://")) {
    rest = uri.substr(7);
  } else {
    size_t colon = uri.find(':');
    rest = "/untitled/" + uri.substr(colon == std::string::npos ? 0 : colon + 1);
  }
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      out += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += rest[i];
    }
  }
  return out;
}

std::string UriOfPath(const std::string& path) {
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A four-byte UTF-8 character counts two UTF-16 units, and any other character or stray byte
// counts one. In "aé", with é two bytes long, column 2 gives byte 3. A column inside a surrogate
// pair lands after the whole character.
size_t ByteColumn(const std::string& line, int utf16Column) {
  size_t i = 0;
  int units = 0;
  while (i < line.size() && units < utf16Column) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    units += len == 4 ? 2 : 1;
    i = std::min(line.size(), i + len);
  }
  return i;
}

// Line breaks are LF, CR or CR LF, as in SplitLines. A line past the end gives the text's length.
size_t TextOffset(const std::string& text, int line, int utf16Column) {
  size_t start = 0;
  for (int n = 0; n < line && start < text.size(); ++n) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) return text.size();
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  size_t end = std::min(text.find_first_of("\r\n", start), text.size());
  return start + ByteColumn(text.substr(start, end - start), utf16Column);
}

// The inverse of ByteColumn: in "aé", byte 3 gives column 2.
int Utf16Column(const std::string& line, size_t byteColumn) {
  int units = 0;
  for (size_t i = 0; i < std::min(byteColumn, line.size());) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

}  // namespace ky::lsp
