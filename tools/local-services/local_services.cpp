// The local delivery server and status-notification service, reached as the
// HTTP proxy that a Wine prefix's Internet Settings name (README.md beside this
// file tells how to run it and what the data file holds).
//
//   local-services --data FILE --port-file FILE --log FILE
//                  [--installer FILE] [--port N] [--lifetime SECONDS]
//
// Listens on 127.0.0.1 (port N, or a free one) and writes the port to the port
// file once it accepts connections. A proxy client sends the absolute form
// "GET http://host:80/path HTTP/1.1"; the origin form with a Host header is
// answered the same way, so curl and httplib can talk to it directly too.
//
// The data file is read again on every request, so a test may rewrite it
// (write another file and rename it over) between requests. Every request is
// appended to the log file as one line before it is answered.
// Ends on SIGTERM/SIGINT or after the lifetime (default 1800 s).

#include <httplib.h>
#include <iconv.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/escape_text.h"

namespace {

// The product's constants: its two hosts and the exact Authorization header
// values it sends ("depot:Vts-2026" and "notify-check:vts-local-2026").
const char kDeliveryHost[] = "delivery.varnel.example";
const char kStatusHost[] = "status.varnel.example";
const char kDeliveryAuthorization[] = "Basic ZGVwb3Q6VnRzLTIwMjY";
const char kStatusAuthorization[] = "Basic bm90aWZ5LWNoZWNrOnZ0cy1sb2NhbC0yMDI2";

const char kVersionPrefix[] = "/depotron/version/";
const char kVersionSuffix[] = ".ini";
const char kInstallerPrefix[] = "/depotron/installer/Depotron/";
const char kInstallerSuffix[] = "/VarnelDepotron.msi";
const char kCheckPath[] = "/kakonotify_send/setup_check.cgi";

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// ---------------------------------------------------------------- text helpers

using kit::HexValue;

// "%XX" becomes the byte XX; a "%" without two hex digits stays as it is, and
// so does "+": the product encodes a blank as %20.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// UTF-8 to the product's ANSI code page 932. Text that is not valid UTF-8 (or
// has no Shift-JIS form) is kept byte for byte.
std::string ToCp932(const std::string& utf8) {
  if (utf8.empty()) return utf8;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return utf8;
  out.resize(out.size() - outLeft);
  return out;
}

// A data-file value: the escapes of kit/escape_text.h stand for their bytes;
// the literal runs between them are UTF-8 and leave as code page 932.
std::string Unescape(const std::string& value) { return kit::UnescapeBytes(value, ToCp932); }

// For the log: one line per request, fields split by tabs.
std::string EscapeField(const std::string& text) { return kit::EscapeBytes(text); }

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis.count()));
  return text;
}

// ---------------------------------------------------------------- data file

// How one answer may misbehave; the same keys in every kind of section.
struct Fault {
  int status = 0;         // answer this status instead (with a short body)
  std::string location;   // Location header of that answer
  int delay_ms = 0;        // wait before answering
  long cut = -1;          // announce the whole body, send only this many bytes
  bool chunked = false;   // send the body in chunks, with no length announced
  long reset = -1;        // send this many bytes of the body, then reset the connection
};

struct Group {
  std::optional<std::string> version;
  bool license = true;
  bool bare_lf = false;
  std::optional<std::string> body;
  Fault fault;
};

struct Box {
  std::optional<std::string> password;
  std::string error = "パスワードが違います";
  std::optional<std::string> body;
  Fault fault;
};

struct Installer {
  std::string file;  // empty: the --installer file
  Fault fault;
};

struct Data {
  std::map<std::string, Group> groups;
  std::map<std::string, Box> boxes;
  std::map<std::string, Installer> installers;  // every delivered version
};

bool ApplyFault(Fault& fault, const std::string& key, const std::string& value) {
  if (key == "status") fault.status = std::atoi(value.c_str());
  else if (key == "location") fault.location = value;
  else if (key == "delay") fault.delay_ms = std::atoi(value.c_str());
  else if (key == "cut") fault.cut = std::atol(value.c_str());
  else if (key == "chunked") fault.chunked = value == "yes";
  else if (key == "reset") fault.reset = std::atol(value.c_str());
  else return false;
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Sections "[group NAME]", "[box ID]" and "[installer VERSION]"; the name is
// everything between the first blank and the last "]", UTF-8 like the rest.
// A value is everything after the first "=" (nothing trimmed but a CR).
// Lines starting with ";" or "#" are comments. Unknown keys or sections are
// errors, so that a misspelt fault never passes silently.
bool LoadData(const std::string& path, Data& data, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  enum { kNone, kGroup, kBox, kInstaller } kind = kNone;
  std::string name;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = path + ":" + std::to_string(number) + ": ";
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';' || line[first] == '#') continue;
    if (line[first] == '[') {
      size_t close = line.rfind(']');
      size_t blank = line.find(' ', first);
      if (close == std::string::npos || blank == std::string::npos || blank > close) {
        error = where + "section header must be [group NAME], [box ID] or [installer VERSION]";
        return false;
      }
      std::string type = line.substr(first + 1, blank - first - 1);
      name = line.substr(blank + 1, close - blank - 1);
      if (type == "group") {
        kind = kGroup;
        data.groups[name];
      } else if (type == "box") {
        kind = kBox;
        data.boxes[name];
      } else if (type == "installer") {
        kind = kInstaller;
        data.installers[name];
      } else {
        error = where + "unknown section type " + type;
        return false;
      }
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || kind == kNone) {
      error = where + "expected key=value inside a section";
      return false;
    }
    std::string key = line.substr(first, eq - first);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    std::string raw = line.substr(eq + 1);
    bool known = true;
    if (kind == kGroup) {
      Group& group = data.groups[name];
      if (key == "version") group.version = raw;
      else if (key == "license") group.license = raw != "none";
      else if (key == "line-ends") group.bare_lf = raw == "lf";
      else if (key == "body") group.body = Unescape(raw);
      else known = ApplyFault(group.fault, key, raw);
    } else if (kind == kBox) {
      Box& box = data.boxes[name];
      if (key == "password") box.password = raw;
      else if (key == "error") box.error = raw;
      else if (key == "body") box.body = Unescape(raw);
      else known = ApplyFault(box.fault, key, raw);
    } else {
      Installer& installer = data.installers[name];
      if (key == "file") installer.file = raw.empty() || raw[0] == '/' ? raw : DirectoryOf(path) + "/" + raw;
      else known = ApplyFault(installer.fault, key, raw);
    }
    if (!known) {
      error = where + "unknown key " + key;
      return false;
    }
  }
  for (const auto& [groupName, group] : data.groups) {
    if (group.version && !group.version->empty()) data.installers[*group.version];
  }
  return true;
}

// ---------------------------------------------------------------- answers

struct Answer {
  int status = 200;
  std::string content_type = "text/plain";
  std::string body;
  std::string location;
  std::string authenticate;
  Fault fault;
};

Answer Plain(int status, const std::string& body) {
  Answer answer;
  answer.status = status;
  answer.body = body;
  return answer;
}

std::string Descriptor(const std::string& name, const Group& group) {
  if (group.body) return *group.body;
  std::string eol = group.bare_lf ? "\n" : "\r\n";
  std::string text = "[Depotron]" + eol + "Product=Varnel Depotron" + eol + "Group=" + name + eol;
  if (group.license) {
    text += eol + "[License]" + eol;
    if (group.version) text += "0=" + *group.version + eol;
  }
  text += eol + "[Update]" + eol + "Mode=Passive" + eol;
  return ToCp932(text);
}

std::string StatusError(const std::string& detail) {
  return ToCp932("<html><body>\r\n<p>##ERROR## " + detail + "</p>\r\n</body></html>\r\n");
}

// Applies a section's fault: a status instead of the answer; the delay and
// the cut travel with the answer.
Answer WithFault(Answer answer, const Fault& fault) {
  if (fault.status) {
    answer = Plain(fault.status, "status " + std::to_string(fault.status) + "\n");
    answer.location = fault.location;
  }
  answer.fault = fault;
  return answer;
}

Answer Unauthorized(const char* realm) {
  Answer answer = Plain(401, "401 Authorization Required\n");
  answer.authenticate = std::string("Basic realm=\"") + realm + "\"";
  return answer;
}

struct Query {
  std::vector<std::pair<std::string, std::string>> params;  // decoded, in order
  std::string Get(const std::string& name) const {
    for (const auto& [key, value] : params) {
      if (key == name) return value;
    }
    return std::string();
  }
  bool Has(const std::string& name) const {
    for (const auto& param : params) {
      if (param.first == name) return true;
    }
    return false;
  }
};

Query ParseQuery(const std::string& raw) {
  Query query;
  if (raw.empty()) return query;
  size_t start = 0;
  while (start <= raw.size()) {
    size_t amp = raw.find('&', start);
    std::string part = raw.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = part.find('=');
    if (eq == std::string::npos) {
      query.params.emplace_back(PercentDecode(part), std::string());
    } else {
      query.params.emplace_back(PercentDecode(part.substr(0, eq)), PercentDecode(part.substr(eq + 1)));
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return query;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

struct Target {
  std::string host;     // lower case, without the port
  std::string port;     // as written; empty when absent
  std::string raw_path;  // still percent-encoded
  std::string raw_query;
};

// "http://host[:port]/path?query" or "/path?query" with the Host header.
bool SplitTarget(const httplib::Request& req, Target& target) {
  std::string rest = req.target;
  std::string authority;
  if (StartsWith(Lower(rest), "http://")) {
    rest = rest.substr(7);
    size_t slash = rest.find_first_of("/?");
    authority = rest.substr(0, slash);
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
  } else if (StartsWith(rest, "/")) {
    authority = req.get_header_value("Host");
  } else {
    return false;
  }
  size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    target.port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  target.host = Lower(authority);
  size_t question = rest.find('?');
  target.raw_path = rest.substr(0, question);
  target.raw_query = question == std::string::npos ? std::string() : rest.substr(question + 1);
  if (!target.raw_path.empty() && target.raw_path[0] != '/') target.raw_path.insert(0, "/");
  return true;
}

Answer Deliver(const Data& data, const std::string& installerFile, const std::string& path) {
  if (StartsWith(path, kVersionPrefix) && EndsWith(path, kVersionSuffix) &&
      path.size() >= sizeof kVersionPrefix - 1 + sizeof kVersionSuffix - 1) {
    std::string group = path.substr(sizeof kVersionPrefix - 1,
                                    path.size() - (sizeof kVersionPrefix - 1) - (sizeof kVersionSuffix - 1));
    auto it = data.groups.find(group);
    if (it == data.groups.end()) return Plain(404, "404 Not Found\n");
    Answer answer;
    answer.body = Descriptor(it->first, it->second);
    return WithFault(answer, it->second.fault);
  }
  if (StartsWith(path, kInstallerPrefix) && EndsWith(path, kInstallerSuffix) &&
      path.size() > sizeof kInstallerPrefix - 1 + sizeof kInstallerSuffix - 1) {
    std::string version = path.substr(sizeof kInstallerPrefix - 1,
                                      path.size() - (sizeof kInstallerPrefix - 1) - (sizeof kInstallerSuffix - 1));
    auto it = data.installers.find(version);
    if (it == data.installers.end()) return Plain(404, "404 Not Found\n");
    if (it->second.fault.status) return WithFault(Answer(), it->second.fault);
    std::string file = it->second.file.empty() ? installerFile : it->second.file;
    Answer answer;
    if (file.empty() || !ReadFile(file, answer.body)) {
      return Plain(500, "installer package missing: " + file + "\n");
    }
    answer.content_type = "application/x-msi";
    return WithFault(answer, it->second.fault);
  }
  return Plain(404, "404 Not Found\n");
}

Answer Check(const Data& data, const std::string& path, const Query& query) {
  if (path != kCheckPath) return Plain(404, "404 Not Found\n");
  Answer answer;
  answer.content_type = "text/html; charset=Shift_JIS";
  auto it = data.boxes.find(query.Get("userid"));
  if (!query.Has("userid") || it == data.boxes.end()) {
    answer.body = StatusError("送信BOXIDが登録されていません");
    return answer;
  }
  const Box& box = it->second;
  if (box.body) {
    answer.body = *box.body;
  } else if (box.password && query.Has("password") && query.Get("password") == *box.password) {
    answer.body = "##COMPLETE##";
  } else {
    answer.body = StatusError(box.error);
  }
  return WithFault(answer, box.fault);
}

// ---------------------------------------------------------------- server

class Services {
 public:
  Services(std::string dataPath, std::string logPath, std::string installer)
      : data_path_(std::move(dataPath)), log_path_(std::move(logPath)), installer_(std::move(installer)) {}

  void Handle(const httplib::Request& req, httplib::Response& res) {
    Target target;
    Query query;
    Answer answer;
    std::string path;
    if (!SplitTarget(req, target)) {
      answer = Plain(400, "400 Bad Request\n");
    } else {
      path = PercentDecode(target.raw_path);
      query = ParseQuery(target.raw_query);
      answer = Route(req, target, path, query);
    }
    Log(req, answer.status, path, query);
    Send(answer, req, res);
  }

 private:
  Answer Route(const httplib::Request& req, const Target& target, const std::string& path,
               const Query& query) {
    bool delivery = target.host == kDeliveryHost;
    bool status = target.host == kStatusHost;
    if ((!delivery && !status) || (!target.port.empty() && target.port != "80")) {
      return Plain(502, "502 Bad Gateway: no such server here\n");
    }
    if (req.method != "GET" && req.method != "HEAD") return Plain(405, "405 Method Not Allowed\n");
    const char* expected = delivery ? kDeliveryAuthorization : kStatusAuthorization;
    if (!req.has_header("Authorization") || req.get_header_value_count("Authorization") != 1 ||
        req.get_header_value("Authorization") != expected) {
      return Unauthorized(delivery ? "Varnel Depotron" : "kakonotify");
    }
    Data data;
    std::string error;
    if (!LoadData(data_path_, data, error)) {
      std::fprintf(stderr, "local-services: %s\n", error.c_str());
      return Plain(500, "data file: " + error + "\n");
    }
    return delivery ? Deliver(data, installer_, path) : Check(data, path, query);
  }

  void Log(const httplib::Request& req, int status, const std::string& path, const Query& query) {
    std::string line = UtcNow() + "\t" + EscapeField(req.method) + "\t" + std::to_string(status) +
                       "\t" + EscapeField(req.target) + "\t" +
                       (req.has_header("Authorization")
                            ? EscapeField(req.get_header_value("Authorization"))
                            : std::string("(none)")) +
                       "\t" + EscapeField(path);
    for (const auto& [key, value] : query.params) line += "\t" + EscapeField(key) + "=" + EscapeField(value);
    line += "\n";
    std::lock_guard<std::mutex> lock(log_mutex_);
    if (FILE* file = std::fopen(log_path_.c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
  }

  static void Send(const Answer& answer, const httplib::Request& req, httplib::Response& res) {
    if (answer.fault.delay_ms > 0) {
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.fault.delay_ms);
      while (!g_stop && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    res.status = answer.status;
    if (!answer.location.empty()) res.set_header("Location", answer.location);
    if (!answer.authenticate.empty()) res.set_header("WWW-Authenticate", answer.authenticate);
    const Fault& fault = answer.fault;
    if ((fault.cut < 0 && fault.reset < 0 && !fault.chunked) || answer.status >= 300) {
      res.set_content(answer.body, answer.content_type.c_str());
      return;
    }
    // `cut`: the connection is closed after that many bytes, `reset`: it is
    // reset (an RST rather than a FIN) after that many; without `chunked` the
    // whole length is announced first, with it the last chunk never comes.
    auto body = std::make_shared<std::string>(answer.body);
    long limit = fault.reset >= 0 ? fault.reset : fault.cut;
    size_t sent = limit < 0 ? body->size() : std::min(static_cast<size_t>(limit), body->size());
    bool reset = fault.reset >= 0;
    int localPort = req.local_port;
    auto provide = [body, sent, reset, localPort](size_t offset, httplib::DataSink& sink,
                                                   int remotePort) {
      if (offset >= sent) {
        if (reset) ResetConnection(localPort, remotePort);
        return false;
      }
      return sink.write(body->data() + offset, std::min<size_t>(sent - offset, 4096));
    };
    int remotePort = req.remote_port;
    if (fault.chunked) {
      bool whole = limit < 0;
      res.set_chunked_content_provider(
          answer.content_type.c_str(),
          [provide, sent, whole, remotePort](size_t offset, httplib::DataSink& sink) {
            if (whole && offset >= sent) {
              sink.done();
              return true;
            }
            return provide(offset, sink, remotePort);
          });
    } else {
      res.set_content_provider(body->size(), answer.content_type.c_str(),
                               [provide, remotePort](size_t offset, size_t, httplib::DataSink& sink) {
                                 return provide(offset, sink, remotePort);
                               });
    }
  }

  // httplib hands out no socket, so the connection is found by its two
  // ports. httplib shuts a connection down (a FIN) before closing it, so the
  // reset is sent here: on Linux, connecting a TCP socket to AF_UNSPEC
  // aborts the connection with an RST and leaves the descriptor for httplib
  // to close as usual.
  static void ResetConnection(int localPort, int remotePort) {
    for (int fd = 3; fd < 4096; ++fd) {
      sockaddr_in local{}, peer{};
      socklen_t size = sizeof local;
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
          local.sin_family != AF_INET || ntohs(local.sin_port) != localPort) {
        continue;
      }
      size = sizeof peer;
      if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
          ntohs(peer.sin_port) != remotePort) {
        continue;
      }
      sockaddr none{};
      none.sa_family = AF_UNSPEC;
      connect(fd, &none, sizeof none);
      return;
    }
  }

  std::string data_path_, log_path_, installer_;
  std::mutex log_mutex_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string dataPath, portFile, logPath, installer;
  int port = 0;
  int lifetime = 1800;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    std::string value = argv[i + 1];
    if (option == "--data") dataPath = value;
    else if (option == "--port-file") portFile = value;
    else if (option == "--log") logPath = value;
    else if (option == "--installer") installer = value;
    else if (option == "--port") port = std::atoi(value.c_str());
    else if (option == "--lifetime") lifetime = std::atoi(value.c_str());
    else {
      std::fprintf(stderr, "local-services: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (dataPath.empty() || portFile.empty() || logPath.empty()) {
    std::fprintf(stderr,
                 "usage: local-services --data FILE --port-file FILE --log FILE "
                 "[--installer FILE] [--port N] [--lifetime SECONDS]\n");
    return 2;
  }
  {
    Data data;
    std::string error;
    if (!LoadData(dataPath, data, error)) {
      std::fprintf(stderr, "local-services: %s\n", error.c_str());
      return 1;
    }
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  signal(SIGPIPE, SIG_IGN);

  Services services(dataPath, logPath, installer);
  httplib::Server server;
  // Through a proxy, Wine's WinINet opens a new connection for every session
  // and keeps the old ones open for up to a minute without using them again;
  // every open connection holds one of the server's threads. So: plenty of
  // threads, and idle connections let go after a few seconds, or a test's
  // ninth request (with the default pool) waits for Wine to drop the first.
  server.new_task_queue = [] { return new httplib::ThreadPool(128); };
  server.set_keep_alive_max_count(100000);
  server.set_keep_alive_timeout(5);
  server.set_pre_routing_handler([&services](const httplib::Request& req, httplib::Response& res) {
    services.Handle(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  int bound = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1)
                   : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) {
    std::fprintf(stderr, "local-services: cannot bind 127.0.0.1:%d\n", port);
    return 1;
  }
  std::thread listener([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    // Written under another name and renamed, so a reader never sees half.
    std::string temp = portFile + ".tmp";
    std::ofstream(temp) << bound << "\n";
    std::rename(temp.c_str(), portFile.c_str());
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
  while (!g_stop && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  g_stop = true;
  server.stop();
  listener.join();
  std::remove(portFile.c_str());
  return 0;
}
