#include "db/OpenBackend.h"

#include <algorithm>
#include <vector>

#include "db/oracle/OracleBackend.h"
#include "db/postgres/PostgresBackend.h"
#include "db/sql/Status.h"
#include "db/sqlite/SqliteBackend.h"

namespace jf {

namespace {
constexpr std::string_view kSqlite = "sqlite:";
}  // namespace

bool IsSqliteNetService(std::string_view net_service) {
  return net_service.substr(0, kSqlite.size()) == kSqlite;
}

std::string_view SqlitePath(std::string_view net_service) {
  return IsSqliteNetService(net_service) ? net_service.substr(kSqlite.size()) : std::string_view();
}

int OpenBackend(std::string_view user, std::string_view password, std::string_view net_service,
                std::unique_ptr<sql::Backend>* out, std::string* error) {
  std::string ignored;
  std::string* why = error != nullptr ? error : &ignored;
  why->clear();
  if (IsSqliteNetService(net_service)) {
    const std::string_view path = SqlitePath(net_service);
    const int rc = jf::sqlite::OpenSqlite(path, out);
    // The database keeps its -wal and -shm files beside it, so a folder it cannot write to makes
    // even an intact, writable database file unusable.
    if (rc == sql::kReadOnly) {
      *why = "the SQLite database " + std::string(path) +
             " cannot be written: the file and its folder must be writable (the database keeps "
             "its -wal and -shm files there)";
    } else if (rc != 0) {
      *why = "the SQLite database " + std::string(path) + " cannot be opened";
    }
    return rc;
  }
  // A client's reason may quote the name it was given, a password in it included.
  const int rc = postgres::IsPostgresNetService(net_service)
                     ? postgres::OpenPostgres(user, password, net_service, out, why)
                     : jf::oracle::OpenOracle(user, password, net_service, out, why);
  if (rc != 0) *why = MaskCredentials(*why, net_service);
  return rc;
}

namespace {

// The secrets a net service name may carry: a URI's password (scheme://user:SECRET@host) and
// the values of its parameters named ...password (?password=SECRET); an Oracle-style
// user/SECRET@name.
std::vector<std::string_view> Secrets(std::string_view net) {
  std::vector<std::string_view> out;
  if (IsSqliteNetService(net)) return out;  // a path
  const std::size_t scheme = net.find("://");
  if (scheme == std::string_view::npos) {
    const std::size_t at = net.rfind('@');
    const std::size_t slash = net.substr(0, at == std::string_view::npos ? 0 : at).find('/');
    if (at != std::string_view::npos && slash != std::string_view::npos) {
      out.push_back(net.substr(slash + 1, at - slash - 1));
    }
    return out;
  }
  const std::string_view rest = net.substr(scheme + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    const std::size_t colon = userinfo.find(':');
    if (colon != std::string_view::npos) out.push_back(userinfo.substr(colon + 1));
  }
  const std::size_t query = rest.find('?');
  if (query == std::string_view::npos) return out;
  std::string_view params = rest.substr(query + 1);
  while (!params.empty()) {
    const std::string_view param = params.substr(0, params.find('&'));
    params.remove_prefix(std::min(params.size(), param.size() + 1));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && param.substr(0, eq).ends_with("password")) {
      out.push_back(param.substr(eq + 1));
    }
  }
  return out;
}

}  // namespace

std::string MaskCredentials(std::string_view text, std::string_view net_service) {
  std::string out(text);
  for (const std::string_view secret : Secrets(net_service)) {
    if (secret.empty()) continue;
    for (std::size_t at = out.find(secret); at != std::string::npos;
         at = out.find(secret, at + 3)) {
      out.replace(at, secret.size(), "***");
    }
  }
  return out;
}

}  // namespace jf
