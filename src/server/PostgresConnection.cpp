/*
 * Runs the server's SQL on PostgreSQL through libpq, behind the SqlConnection interface. A query
 * goes through one path: its `?` marks are numbered, each parameter is turned into a pointer,
 * length, format and type, and the result comes back as text that is rebuilt into integers, blobs,
 * strings or nulls by column type. Failures leave as exceptions, with unique-key conflicts kept
 * apart from the rest.
 */
#include <libpq-fe.h>

#include <cstring>

#include "server/Sql.h"

namespace {

/// Turns the `?` placeholders into PostgreSQL's `$1`, `$2`, ... (no query of the server holds
/// a literal question mark).
std::string Numbered(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            // Each mark gets a new number, so `a = ? AND b = ?` becomes `a = $1 AND b = $2`; a
            // value used twice must be passed twice, in order.
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

/// Reads bytea's hex output form, `\x0a1b...`.
std::string FromByteaHex(const char* text, int length) {
    std::string out;
    if (length < 2 || text[0] != '\\' || text[1] != 'x') {
        return out;
    }
    // Setting bit 0x20 lowers a letter's case, so `A` and `a` both give 10. The pair `4f` becomes
    // 4 << 4 | 15 = 79.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.reserve(static_cast<std::size_t>(length - 2) / 2);
    for (int i = 2; i + 1 < length; i += 2) {
        out += static_cast<char>(nibble(text[i]) << 4 | nibble(text[i + 1]));
    }
    return out;
}

constexpr Oid kInt8Oid = 20;
constexpr Oid kInt4Oid = 23;
constexpr Oid kByteaOid = 17;

/// A libpq connection. Parameters travel apart from the query text (PQexecParams), bytes in
/// binary form.
class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url) : conn(PQconnectdb(url.c_str())) {
        if (PQstatus(conn) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish frees it. The
            // destructor does not run when a constructor throws, hence the PQfinish here.
            std::string why = PQerrorMessage(conn);
            PQfinish(conn);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) {
                why.pop_back();
            }
            for (char& c : why) {
                if (c == '\n') {
                    c = ' ';
                }
            }
            throw SqlError("cannot connect to PostgreSQL: " + why);
        }
        Query("SET client_min_messages TO warning");
    }
    ~PostgresConnection() override { PQfinish(conn); }

    SqlDialect Dialect() const override { return SqlDialect::Postgres; }

    void BeginWrite() override { Query("BEGIN"); }

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override {
        // Sized once and never grown, because `values` keeps pointers into these strings until the
        // query has run.
        std::vector<std::string> texts(params.size());
        // A parameter that matches none of the branches below keeps its null pointer, which libpq
        // sends as SQL NULL. Type 0 leaves the server to infer the type, as for strings.
        std::vector<const char*> values(params.size(), nullptr);
        std::vector<int> lengths(params.size(), 0);
        std::vector<int> formats(params.size(), 0);
        std::vector<Oid> types(params.size(), 0);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& v = params[i];
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
                types[i] = kInt8Oid;
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                values[i] = s->c_str();
            } else if (const auto* b = std::get_if<SqlBlob>(&v)) {
                values[i] = b->bytes.data();
                lengths[i] = static_cast<int>(b->bytes.size());
                formats[i] = 1;
                types[i] = kByteaOid;
            }
        }
        // The final 0 asks for results in text form, which is why integers are parsed and bytea is
        // decoded from hex below.
        PGresult* res = PQexecParams(conn, Numbered(sql).c_str(), static_cast<int>(params.size()),
                                     types.data(), values.data(), lengths.data(), formats.data(), 0);
        // Frees the result on every way out, the throws included.
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{res};
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            std::string why = std::string("postgresql: ") + PQresultErrorMessage(res);
            while (!why.empty() && why.back() == '\n') {
                why.pop_back();
            }
            // 23505 is PostgreSQL's unique_violation; its own exception type lets a caller tell a
            // duplicate from other errors.
            if (state && std::strcmp(state, "23505") == 0) {
                throw SqlConflict(why);
            }
            throw SqlError(why);
        }
        std::vector<SqlRow> rows;
        const int count = PQntuples(res);
        const int fields = PQnfields(res);
        rows.reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            SqlRow row;
            for (int c = 0; c < fields; ++c) {
                // Asked first, because PQgetvalue gives an empty string for a null and the two
                // would look alike.
                if (PQgetisnull(res, r, c)) {
                    row.columns.emplace_back(std::monostate{});
                    continue;
                }
                const char* text = PQgetvalue(res, r, c);
                const int length = PQgetlength(res, r, c);
                const Oid type = PQftype(res, c);
                if (type == kInt8Oid || type == kInt4Oid) {
                    row.columns.emplace_back(static_cast<std::int64_t>(std::stoll(text)));
                } else if (type == kByteaOid) {
                    row.columns.emplace_back(SqlBlob{FromByteaHex(text, length)});
                } else {
                    row.columns.emplace_back(std::string(text, static_cast<std::size_t>(length)));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    PGconn* conn;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}
