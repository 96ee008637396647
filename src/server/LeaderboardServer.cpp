/*
 * Answers the leaderboard's HTTP API in JSON: a player registers a key, takes a ticket with a seed
 * and submits a replay for it, while boards, standings and games are read without signing. Open
 * builds the connection pool, store and verifiers, so it comes before StartVerifiers and before
 * requests are served; Bind sets up the routes and comes before Serve. Signed posts check the
 * body's shape, then call Authenticate, then change the store. A submission is only queued, and
 * its verdict is read later by its id.
 */
#include "server/LeaderboardServer.h"

#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>

#include "server/DisplayName.h"
#include "server/Migrations.h"
#include "server/Signing.h"

using nlohmann::json;

namespace {

// 1 MiB for the whole body. Base64 spends four characters on three bytes, so the replay inside
// stays under 768 KiB.
constexpr std::size_t kMostBodyBytes = 1 << 20;
constexpr int kDefaultPage = 20;
constexpr int kMostPage = 100;
constexpr int kMostAround = 25;
/// How long a board may be kept by a cache: boards move, but a few seconds old is fine.
constexpr const char* kBoardCaching = "public, max-age=5";

// Words for refusals that arrive without a body of their own; the error handler in Routes sends
// them.
const char* StatusText(int status) {
    switch (status) {
        case 400:
            return "the request is malformed";
        case 404:
            return "no such resource";
        case 405:
            return "method not allowed";
        case 413:
            return "the body is over 1 MiB";
        case 414:
            return "the address is too long";
        default:
            return "the request failed";
    }
}

/// One line of JSON; a byte that is not UTF-8 (none should reach here) becomes U+FFFD instead
/// of failing the answer.
std::string Text(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Answers are not kept by caches unless the caller says otherwise, which suits errors, new tickets
// and submission states that still change.
void Send(httplib::Response& res, int status, const json& body, const char* caching = "no-store") {
    res.status = status;
    res.set_header("Cache-Control", caching);
    res.set_content(Text(body), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& reason) {
    Send(res, status, json{{"error", reason}});
}

/// A body that must be one JSON object; nothing (and the answer sent) otherwise.
std::optional<json> ObjectBody(const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, a parse error comes back as a discarded value, so bad input gets
    // a 400 here instead of the exception handler's 503.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
        Fail(res, 400, "the body is not JSON");
        return std::nullopt;
    }
    if (!body.is_object()) {
        Fail(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

/// A member of a JSON object, or null when it has none (a missing member is bad input, never
/// a fault).
const json& Field(const json& object, const char* name) {
    // The result refers into `object`, or to a shared null, so the object must outlive it. Callers
    // then need one type test for both a missing member and one of the wrong type.
    static const json none;
    const auto it = object.find(name);
    return it == object.end() ? none : *it;
}

// Digits only, so signs, spaces and fractions are refused. At most 18 digits are taken because the
// largest such number, 999999999999999999, still fits 64 bits and stoll cannot throw. The range
// includes both ends.
std::optional<std::int64_t> Whole(const std::string& text, std::int64_t least, std::int64_t most) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const std::int64_t v = std::stoll(text);
    if (v < least || v > most) {
        return std::nullopt;
    }
    return v;
}

json EntryJson(const BoardEntry& e) {
    return json{{"rank", e.rank},   {"player", e.playerId}, {"name", e.name}, {"score", e.score},
                {"level", e.level}, {"game", e.gameId},     {"at_ms", e.atMs}};
}

// Names the last entry of a page by score, time and player, such as "5000.1700000000000.42".
// BoardPage takes this text apart again for `after`, so its pattern there must change together
// with this format.
std::string Cursor(const BoardEntry& e) {
    return std::to_string(e.score) + "." + std::to_string(e.atMs) + "." + std::to_string(e.playerId);
}

/// Sends a read with an entity tag, and nothing but 304 to a client that has it.
void SendCached(const httplib::Request& req, httplib::Response& res, const json& body, const char* caching) {
    const std::string text = Text(body);
    char tag[32];
    // The tag is weak and comes from a hash of the text, so equal answers get equal tags without
    // anything being stored. std::hash may differ in another run of the program; a client's old
    // tag then just brings the full body again.
    std::snprintf(tag, sizeof tag, "W/\"%016zx\"", std::hash<std::string>{}(text));
    res.set_header("ETag", tag);
    res.set_header("Cache-Control", caching);
    // The header must equal the tag exactly; a list of tags does not match and gets the whole
    // answer. The body has already been built by now, so a 304 saves sending it, not the store's
    // work.
    if (req.get_header_value("If-None-Match") == tag) {
        res.status = 304;
        return;
    }
    res.status = 200;
    res.set_content(text, "application/json");
}

bool IsDay(const std::string& day) {
    static const std::regex shape("^[0-9]{4}-[0-9]{2}-[0-9]{2}$");
    return std::regex_match(day, shape);
}

}  // namespace

std::string UtcDay(std::int64_t ms) {
    // Whole seconds decide the day: 86399999 ms is still 1970-01-01 and 86400000 ms is 1970-01-02.
    // gmtime_r fills the caller's own tm, so threads do not share a result.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// What Authenticate hands on: the key as the header spelled it, and its player, which is left
// empty only for a registration.
struct LeaderboardServer::Signed {
    std::string keyHex;
    std::optional<Player> player;
};

// The limiters read this->config because the parameter of the same name has been moved from. The
// member must therefore be initialised before them.
LeaderboardServer::LeaderboardServer(ServerConfig config, ReplayVerifier& verifier, ServerClock clock)
    : config(std::move(config)),
      verifier(verifier),
      clock(std::move(clock)),
      perKey(this->config.ratePerKey),
      perAddress(this->config.ratePerAddress) {}

LeaderboardServer::~LeaderboardServer() {
    Stop();
}

void LeaderboardServer::Open() {
    // One connection per request being served and per verifier, and one to spare.
    pool = std::make_unique<ConnectionPool>(
        config.database, static_cast<std::size_t>(config.httpThreads + config.verifiers + 1));
    // Migrations run before the store exists, so no query meets an old schema. If they throw, Open
    // ends here and neither store nor verifiers are made.
    pool->With([](SqlConnection& db) { ApplyMigrations(db); });
    store = std::make_unique<Store>(*pool);
    verifiers = std::make_unique<VerifierPool>(*store, verifier, clock, config.leaseMs);
}

// Needs Open first, which creates the pool of verifiers.
void LeaderboardServer::StartVerifiers() {
    verifiers->Start(config.verifiers);
}

std::optional<int> LeaderboardServer::Bind(const std::string& host, int port) {
    http = std::make_unique<httplib::Server>();
    const int threads = config.httpThreads;
    // The library owns and deletes the queue returned here. The thread count is the one Open sized
    // the connection pool by: 8 HTTP threads and 2 verifiers allow 11 connections.
    http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http->set_payload_max_length(kMostBodyBytes);
    http->set_keep_alive_max_count(1000);
    // An answer goes out the moment it is written, not after the peer's delayed acknowledgement.
    http->set_tcp_nodelay(true);
    http->set_read_timeout(10, 0);
    http->set_write_timeout(10, 0);
    Routes();
    // Port 0 asks the system for a free port, and the number it picked is returned. Nothing is
    // returned when binding fails.
    if (port == 0) {
        const int bound = http->bind_to_any_port(host);
        return bound > 0 ? std::optional<int>(bound) : std::nullopt;
    }
    return http->bind_to_port(host, port) ? std::optional<int>(port) : std::nullopt;
}

void LeaderboardServer::Serve() {
    http->listen_after_bind();
}

// Requests are stopped before the verifiers, since submissions are what give these their work. The
// tests let it run even when Open or Bind was never called, as the destructor may do.
void LeaderboardServer::Stop() {
    if (http) {
        http->stop();
    }
    if (verifiers) {
        verifiers->Stop();
    }
}

std::string LeaderboardServer::Today() const {
    return UtcDay(clock());
}

// True means a 429 has been written and the caller must return without touching the answer. The
// wait goes into both the Retry-After header and the body, so a client can read either.
bool LeaderboardServer::Limited(const std::string& subject, RateLimiter& limiter, httplib::Response& res) {
    const auto wait = limiter.Take(subject, clock());
    if (!wait) {
        return false;
    }
    res.set_header("Retry-After", std::to_string(*wait));
    Send(res, 429,
         json{{"error", "too many requests; retry in " + std::to_string(*wait) + " s"},
              {"retry_after_s", *wait}});
    return true;
}

// Goes from the cheapest check to the dearest: headers present, their shape, the time, the
// signature, then the key's rate, the player and the nonce. On failure it has already sent the
// answer and returns nothing. With `registering` the player lookup is skipped, because the key is
// not known yet.
std::optional<LeaderboardServer::Signed> LeaderboardServer::Authenticate(const httplib::Request& req,
                                                                         httplib::Response& res,
                                                                         bool registering) {
    const std::string keyHex = req.get_header_value(kKeyHeader);
    const std::string time = req.get_header_value(kTimeHeader);
    const std::string nonce = req.get_header_value(kNonceHeader);
    const std::string signatureHex = req.get_header_value(kSignatureHeader);
    if (keyHex.empty() || time.empty() || nonce.empty() || signatureHex.empty()) {
        Fail(res, 401,
             std::string("the request is not signed (") + kKeyHeader + ", " + kTimeHeader + ", " +
                 kNonceHeader + ", " + kSignatureHeader + ")");
        return std::nullopt;
    }
    const auto key = FromHex(keyHex, 32);
    const auto signature = FromHex(signatureHex, 64);
    const auto seconds = Whole(time, 0, 1LL << 40);
    const bool nonceShape = nonce.size() >= 16 && nonce.size() <= 64 &&
                            nonce.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!key || !signature || !seconds || !nonceShape) {
        Fail(res, 401,
             "malformed signature headers (a 64-hex-digit key, a 128-hex-digit signature, a time in "
             "seconds and a nonce of 16 to 64 lower-case hex digits)");
        return std::nullopt;
    }
    // The time has passed Whole with a bound of 2^40, so times 1000 it is about 1.1e15 and cannot
    // overflow. With 300000 ms allowed, a request 400 s behind gives -400000 and is refused, as is
    // one 400 s ahead.
    const std::int64_t skew = *seconds * 1000 - clock();
    if (skew > config.clockSkewMs || -skew > config.clockSkewMs) {
        Fail(res, 401,
             "the request's time is " + std::to_string((skew < 0 ? -skew : skew) / 1000) +
                 " s from the server's; requests older or newer than " +
                 std::to_string(config.clockSkewMs / 1000) + " s are refused");
        return std::nullopt;
    }
    // The message is rebuilt from the request as received, with the header's own text for time and
    // nonce, so changing any of these parts breaks the signature.
    if (!SignatureValid(*key, SigningMessage(req.method, req.path, req.body, time, nonce), *signature)) {
        Fail(res, 401, "the signature does not match the request");
        return std::nullopt;
    }
    // Counted only once the signature holds, so that requests merely naming a key cannot use up
    // its owner's allowance.
    if (Limited("key:" + keyHex, perKey, res)) {
        return std::nullopt;
    }
    Signed who{keyHex, std::nullopt};
    if (!registering) {
        who.player = store->PlayerByKey(keyHex);
        if (!who.player) {
            Fail(res, 401, "this key is not registered; register it with POST /v1/players");
            return std::nullopt;
        }
    }
    // Last on purpose: a request refused by any check above leaves its nonce unused. A copy of an
    // accepted request passes every earlier check while its time is fresh, and is stopped here.
    if (!store->UseNonce(keyHex, nonce, clock())) {
        Fail(res, 401, "the nonce was used before; every request needs a new one");
        return std::nullopt;
    }
    return who;
}

void LeaderboardServer::Register(const httplib::Request& req, httplib::Response& res) {
    const auto body = ObjectBody(req, res);
    if (!body) {
        return;
    }
    const json& key = Field(*body, "public_key");
    const json& name = Field(*body, "name");
    // The shape is checked ahead of Authenticate, so a malformed body gets its 400 without
    // spending a nonce. The name's rules come after it, so another try with a better name needs a
    // new one.
    if (!key.is_string() || !name.is_string()) {
        return Fail(res, 400, "registration takes {\"public_key\": hex, \"name\": text}");
    }
    const auto who = Authenticate(req, res, true);
    if (!who) {
        return;
    }
    // Without this a player could register a key whose private half they had not shown to hold.
    if (key.get<std::string>() != who->keyHex) {
        return Fail(res, 400, "the request must be signed by the key it registers");
    }
    const std::string text = name.get<std::string>();
    if (const auto problem = DisplayNameProblem(text)) {
        return Fail(res, 400, *problem);
    }
    std::string why;
    // The name is stored as typed and also as its folded key, the form in which names are
    // compared. `why` becomes the text of the 409.
    const auto player = store->RegisterPlayer(who->keyHex, text, DisplayNameKey(text), clock(), why);
    if (!player) {
        return Fail(res, 409, why);
    }
    Send(res, 201, json{{"player", player->id}, {"name", player->name}});
}

void LeaderboardServer::IssueTicket(const httplib::Request& req, httplib::Response& res) {
    const auto body = ObjectBody(req, res);
    if (!body) {
        return;
    }
    const json& given = Field(*body, "daily");
    // A missing "daily" and an explicit null both mean false.
    const json daily = given.is_null() ? json(false) : given;
    if (!daily.is_boolean()) {
        return Fail(res, 400, "\"daily\" is true or false");
    }
    const auto who = Authenticate(req, res, false);
    if (!who) {
        return;
    }
    // The day is read once and serves the seed, the ticket and the answer, so midnight passing in
    // between cannot make them disagree. An empty day stands for an ordinary game with a random
    // seed. A daily seed is derived from the secret and the day, not from the player.
    const std::string day = daily.get<bool>() ? Today() : std::string();
    const std::int64_t seed = day.empty() ? RandomSeed() : DailySeed(config.secret, day);
    const Ticket t = store->IssueTicket(who->player->id, seed, day, clock());
    Send(res, 201,
         json{{"ticket", t.id},
              {"seed", t.seed},
              {"day", day.empty() ? json(nullptr) : json(day)},
              {"issued_ms", t.issuedMs}});
}

void LeaderboardServer::Submit(const httplib::Request& req, httplib::Response& res) {
    // Taken before any parsing or checking, so the time this server spends on them does not count
    // against the player.
    const std::int64_t received = clock();
    const auto body = ObjectBody(req, res);
    if (!body) {
        return;
    }
    const json& ticketId = Field(*body, "ticket");
    const json& replay = Field(*body, "replay");
    if (!ticketId.is_string() || !replay.is_string()) {
        return Fail(res, 400, "a submission is {\"ticket\": id, \"replay\": base64}");
    }
    const auto bytes = FromBase64(replay.get<std::string>());
    if (!bytes || bytes->empty()) {
        return Fail(res, 400, "the replay is not base64");
    }
    const auto who = Authenticate(req, res, false);
    if (!who) {
        return;
    }
    const auto ticket = store->TicketById(ticketId.get<std::string>());
    if (!ticket) {
        return Fail(res, 404, "no such ticket; ask for one with POST /v1/tickets when the game starts");
    }
    // The player is present here, because Authenticate returns one whenever it is not registering.
    if (ticket->playerId != who->player->id) {
        return Fail(res, 403, "the ticket is another player's");
    }
    const auto id = store->AddSubmission(*ticket, *bytes, received);
    if (!id) {
        return Fail(res, 409, "the ticket has a submission already; every game needs a ticket of its own");
    }
    // Called after the submission is stored, so a verifier that wakes can find it. The 202 says
    // only that it is queued.
    verifiers->Wake();
    Send(res, 202, json{{"submission", *id}, {"state", "queued"}});
}

void LeaderboardServer::BoardPage(const httplib::Request& req, httplib::Response& res,
                                  const std::string& board) {
    int limit = kDefaultPage;
    if (req.has_param("limit")) {
        // Too large a limit is lowered, not refused: 500 becomes 100, while 0 or "abc" gets a 400.
        // The wide upper bound keeps large but sensible numbers out of the error case.
        const auto v = Whole(req.get_param_value("limit"), 1, 1LL << 40);
        if (!v) {
            return Fail(res, 400, "limit is a whole number from 1");
        }
        limit = static_cast<int>(std::min<std::int64_t>(*v, kMostPage));
    }
    std::optional<BoardCursor> cursor;
    if (req.has_param("after")) {
        // The three parts are those Cursor writes. With at most 15 digits each, stoll cannot
        // overflow.
        static const std::regex shape("^([0-9]{1,15})\\.([0-9]{1,15})\\.([0-9]{1,15})$");
        std::smatch m;
        const std::string after = req.get_param_value("after");
        if (!std::regex_match(after, m, shape)) {
            return Fail(res, 400, "after is the \"next\" of the page before");
        }
        cursor = BoardCursor{std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3])};
    }
    const auto entries = store->Board(board, cursor, limit);
    json list = json::array();
    for (const BoardEntry& e : entries) {
        list.push_back(EntryJson(e));
    }
    json out{{"board", board}, {"limit", limit}, {"entries", list}};
    // A full page is taken as a sign of more. When a board ends exactly there, as with 20 entries
    // and a limit of 20, the next page is empty and its "next" is null. The limit is at least 1,
    // so a full page has a last entry.
    out["next"] = static_cast<int>(entries.size()) == limit ? json(Cursor(entries.back())) : json(nullptr);
    SendCached(req, res, out, kBoardCaching);
}

void LeaderboardServer::BoardAround(const httplib::Request& req, httplib::Response& res,
                                    const std::string& board) {
    // The player is the last group of either route: group 1 on the all-time board, but group 2 on
    // a day's board, where the day comes first.
    const auto player = Whole(req.matches[req.matches.size() - 1], 1, 1LL << 53);
    int each = 5;
    if (req.has_param("each")) {
        const auto v = Whole(req.get_param_value("each"), 0, 1LL << 40);
        if (!v) {
            return Fail(res, 400, "each is a whole number");
        }
        each = static_cast<int>(std::min<std::int64_t>(*v, kMostAround));
    }
    if (!player) {
        return Fail(res, 400, "a player is a number");
    }
    const auto entries = store->Around(board, *player, each);
    // The store's empty list is taken to mean that the player has no entry here, hence a 404 and
    // not an empty answer.
    if (entries.empty()) {
        return Fail(res, 404, "the player is not on this board");
    }
    json list = json::array();
    for (const BoardEntry& e : entries) {
        list.push_back(EntryJson(e));
    }
    SendCached(req, res, json{{"board", board}, {"entries", list}}, kBoardCaching);
}

void LeaderboardServer::PlayerStanding(const httplib::Request& req, httplib::Response& res) {
    const auto id = Whole(req.matches[1], 1, 1LL << 53);
    std::string board = kAllTimeBoard;
    if (req.has_param("day")) {
        const std::string day = req.get_param_value("day");
        if (!IsDay(day)) {
            return Fail(res, 400, "day is YYYY-MM-DD");
        }
        board = DailyBoard(day);
    }
    // A number outside the range, such as 0, cannot be a player and gets the same 404 as an
    // unknown one.
    const auto standing = id ? store->Standing(*id, board) : std::nullopt;
    if (!standing) {
        return Fail(res, 404, "no such player");
    }
    json out{{"player", standing->player.id},
             {"name", standing->player.name},
             {"board", board},
             {"achievements", standing->achievements}};
    out["best"] = standing->best ? EntryJson(*standing->best) : json(nullptr);
    SendCached(req, res, out, kBoardCaching);
}

void LeaderboardServer::Routes() {
    httplib::Server& s = *http;
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Health checks skip the address limit, so frequent probing is not answered with a 429.
        if (req.path == "/v1/health") {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        return Limited("address:" + req.remote_addr, perAddress, res)
                   ? httplib::Server::HandlerResponse::Handled
                   : httplib::Server::HandlerResponse::Unhandled;
    });
    // Every refusal the library makes by itself (an unknown path, a body over the bound) is
    // one line of JSON as well.
    s.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // The library calls this for the handlers' own errors too. Those have a body already,
            // and replacing it would lose the specific reason.
            if (!res.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            Fail(res, res.status, StatusText(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    // The exception's text goes to stderr only; the client gets a general 503, so details such as
    // database messages stay on the server.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
        std::fprintf(stderr, "corvella-server: a request failed: %s\n", what.c_str());
        Fail(res, 503, "the server could not complete the request; try again");
    });

    s.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) {
        Send(res, 200, json{{"ok", true}});
    });
    s.Post("/v1/players",
           [this](const httplib::Request& req, httplib::Response& res) { Register(req, res); });
    s.Post("/v1/tickets",
           [this](const httplib::Request& req, httplib::Response& res) { IssueTicket(req, res); });
    s.Post("/v1/submissions",
           [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
    // Must follow the three posts above, because the library takes the first pattern that matches.
    // An unknown path still has its body checked, so bad JSON gets a 400 and a proper object a
    // 404.
    s.Post(R"(/v1/.*)", [](const httplib::Request& req, httplib::Response& res) {
        if (const auto body = ObjectBody(req, res)) {
            Fail(res, 404, "no such resource");
        }
    });
    s.Get(R"(/v1/submissions/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
        // The route's pattern allows at most 18 digits, so stoll cannot overflow; the other
        // numbered routes rely on the same bound.
        const auto status = store->Submission(std::stoll(req.matches[1]));
        if (!status) {
            return Fail(res, 404, "no such submission");
        }
        json out{{"submission", status->id}, {"player", status->playerId}, {"state", status->state}};
        if (status->state == "rejected") {
            out["reason"] = status->reason;
        }
        // A verified submission keeps its number as a game, so "game" can be used directly with
        // /v1/games. States other than rejected and verified carry just the three common fields.
        if (status->state == "verified") {
            out["level"] = status->level;
            out["score"] = status->score;
            out["game"] = status->id;
        }
        Send(res, 200, out);
    });
    s.Get("/v1/boards/all", [this](const httplib::Request& req, httplib::Response& res) {
        BoardPage(req, res, kAllTimeBoard);
    });
    s.Get(R"(/v1/boards/all/around/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
        BoardAround(req, res, kAllTimeBoard);
    });
    // The day is worked out for each request, so this board changes over at midnight UTC.
    s.Get("/v1/boards/today", [this](const httplib::Request& req, httplib::Response& res) {
        BoardPage(req, res, DailyBoard(Today()));
    });
    s.Get(R"(/v1/boards/day/([0-9]{4}-[0-9]{2}-[0-9]{2}))",
          [this](const httplib::Request& req, httplib::Response& res) {
              BoardPage(req, res, DailyBoard(req.matches[1]));
          });
    s.Get(R"(/v1/boards/day/([0-9]{4}-[0-9]{2}-[0-9]{2})/around/(\d{1,18}))",
          [this](const httplib::Request& req, httplib::Response& res) {
              BoardAround(req, res, DailyBoard(req.matches[1]));
          });
    s.Get(R"(/v1/players/(\d{1,18}))",
          [this](const httplib::Request& req, httplib::Response& res) { PlayerStanding(req, res); });
    s.Get(R"(/v1/games/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
        const auto game = store->Game(std::stoll(req.matches[1]));
        if (!game) {
            return Fail(res, 404, "no verified game with this id");
        }
        // The times are kept in milliseconds and shown in seconds: 61234 becomes 61.234. The
        // answer may be cached for 31536000 s, which is 365 days.
        SendCached(req, res,
                   json{{"game", game->id},
                        {"player", game->playerId},
                        {"name", game->name},
                        {"build", game->build},
                        {"level", game->level},
                        {"score", game->score},
                        {"game_s", game->gameMs / 1000.0},
                        {"frames", game->frames},
                        {"day", game->day.empty() ? json(nullptr) : json(game->day)},
                        {"at_ms", game->atMs}},
                   "public, max-age=31536000, immutable");
    });
    s.Get(R"(/v1/games/(\d{1,18})/replay)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto replay = store->Replay(std::stoll(req.matches[1]));
        if (!replay) {
            return Fail(res, 404, "no verified game with this id");
        }
        // A verified game never changes.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        // The id is digits only by the route's pattern, so it can stand inside the quoted file
        // name as it is.
        res.set_header("Content-Disposition",
                       "attachment; filename=\"corvella-" + std::string(req.matches[1]) + ".replay\"");
        res.set_content(*replay, "application/octet-stream");
    });
}
