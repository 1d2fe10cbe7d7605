// The client's transport against a real server on 127.0.0.1: the wire form of requests, the
// evaluation of answers, time-outs, redirects and the end of requests whose client goes away.
#include "QuorlinClientCore.h"
#include "ClientTestSupport.h"
#include "TestStore.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using namespace quorlin::test;
using namespace std::chrono_literals;

namespace {

// A body in HTTP/1.1 chunked transfer coding, in pieces of `piece` bytes.
QByteArray chunkedBody(const QByteArray &body, int piece)
{
    // Each piece is its size in hexadecimal, CRLF, the bytes, CRLF; a chunk of size zero ends the
    // body. "hello" in pieces of 2 becomes "2\r\nhe\r\n2\r\nll\r\n1\r\no\r\n0\r\n\r\n". An empty
    // body gives just the end marker, and piece must be above zero or the loop would not advance.
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}


// A loopback certificate that this process's client trusts.
TlsIdentity trustedLoopbackTls(const QString &name)
{
    // Must run before the client opens its TLS connection. A null identity is handed back as it
    // is, with the configuration untouched, and the calling test checks for it.
    const TlsIdentity tls = TlsIdentity::loopback(freshTestDir(name));
    if (!tls.isNull()) {
        // The certificate is added to a copy of the current default, so the authorities already
        // trusted stay. The default belongs to the whole process and is not put back, so it also
        // holds for the tests that run later.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(tls.certificate);
        QSslConfiguration::setDefaultConfiguration(trusted);
    }
    return tls;
}

} // namespace

// Each test, and each data row, starts its own server and client, so request counts and log
// positions start from zero every time. Most tests check both what the call returned and what the
// server received, since a wrong request can still get a good answer.
class ClientTransportTest : public QObject {
    Q_OBJECT

private slots:
    // The token goes into the header with its surrounding white space removed, and a token of
    // nothing but blanks counts as no token: there must be no header then, rather than a bare
    // "Bearer".
    void headersAndAuthorization_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header at all
        QTest::newRow("no token") << QString() << QByteArray();
        QTest::newRow("plain") << QString("abc") << QByteArray("Bearer abc");
        QTest::newRow("blanks around") << QString(" \t abc\n") << QByteArray("Bearer abc");
        QTest::newRow("only blanks") << QString("   ") << QByteArray();
    }

    void headersAndAuthorization()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::json(envelope("{}")));
        server.route("POST", "/api/tv/vod/parse", Reply::json(envelope("{}")));
        TestClient t(server, "transport_headers");
        QCoro::waitFor(t.store->tokenReady());
        // The row without a token leaves the store untouched, while the row with only blanks does
        // store its value. Both must end up without the header.
        if (!token.isEmpty())
            t.store->setAuthToken(token);

        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        QVERIFY(QCoro::waitFor(t.client->parseVod("k", "u")).ok());
        // Each call is awaited before the next one starts, so log[0] is the GET and log[1] the
        // POST.
        const QList<Request> log = server.requests();
        QCOMPARE(log.size(), 2);
        for (const Request &r : log) {
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
            QCOMPARE(r.header("User-Agent"), QByteArray("QuorlinMac/1.0.1 (macOS)"));
            // Presence is checked apart from the value, so that a header sent with an empty value
            // is not taken for a missing one.
            QCOMPARE(r.hasHeader("Authorization"), !authorization.isEmpty());
            QCOMPARE(r.header("Authorization"), authorization);
        }
        QVERIFY(!log[0].hasHeader("Content-Type"));
        QCOMPARE(log[1].header("Content-Type"), QByteArray("application/json"));
    }

    // The answers are empty payloads that every call accepts; what counts is the target each
    // request arrived with. The log is read by position, so a call added in the middle shifts the
    // indices of all checks after it.
    void requestTargets()
    {
        TestHttpServer server;
        server.setFallback([](const Request &) { return Reply::json(envelope("{}")); });
        TestClient t(server, "transport_targets");
        QuorlinClient &c = *t.client;

        QVERIFY(QCoro::waitFor(c.getHome()).ok());
        // Only the channel is set. The exact target expected below shows that filters left empty
        // are not sent, not even as empty parameters.
        QVERIFY(QCoro::waitFor(c.getFilms(FilmQuery{.channel = "movie"}, 1, 25)).ok());
        QVERIFY(QCoro::waitFor(c.getFilms(FilmQuery{"tv", "剧情", "美国", "2024", "hot"}, 3, 25)).ok());
        // The keyword holds the characters that have a meaning of their own in a URL: "+", "&",
        // "=", "#" and "%", besides blanks and Chinese text.
        QVERIFY(QCoro::waitFor(c.searchFilms("C++ & a=b #1 100% 中文", 1, 36)).ok());
        QVERIFY(QCoro::waitFor(c.searchFilms(" ", 1, 36)).ok());
        QVERIFY(QCoro::waitFor(c.getFilmDetail(titleCard(42, "d", "t"))).ok());
        QVERIFY(QCoro::waitFor(c.getFilmDetail(titleCard(0, "", ""))).ok());
        QVERIFY(QCoro::waitFor(c.getFilmDetail(titleCard(0, "123", ""))).ok());
        QVERIFY(QCoro::waitFor(c.getAppVersion("mac")).ok());
        // Outer slashes of a path go; inner ones stay.
        QVERIFY(QCoro::waitFor(QuorlinClientCore::get<EmptyPayload>(&c, "///api//x/", {})).ok());

        const QList<Request> log = server.requests();
        QCOMPARE(log.size(), 10);
        QCOMPARE(log[0].target, QByteArray("/api/tv/home"));
        QCOMPARE(log[1].target, QByteArray("/api/tv/films?channel=movie&page=1&limit=25"));
        QCOMPARE(log[2].path, QByteArray("/api/tv/films"));
        QCOMPARE(log[2].queryValue("genre"), QString("剧情"));
        QCOMPARE(log[2].queryValue("region"), QString("美国"));
        QCOMPARE(log[2].queryValue("year"), QString("2024"));
        QCOMPARE(log[2].queryValue("sort"), QString("hot"));
        QCOMPARE(log[2].queryValue("page"), QString("3"));
        // "+" must not turn into a space on the server; the other delimiters arrive intact.
        QVERIFY(log[3].target.contains("C%2B%2B"));
        QCOMPARE(log[3].queryValue("q"), QString("C++ & a=b #1 100% 中文"));
        // q, page and limit. An "&" left unescaped in the keyword would split it and make a fourth
        // item.
        QCOMPARE(log[3].query().queryItems().size(), 3);
        // A keyword of one blank is sent as it is, neither trimmed nor dropped.
        QCOMPARE(log[4].target, QByteArray("/api/tv/search?q=%20&page=1&limit=36"));
        // With a content id the film is named in the path and the card's douban id is not sent.
        QCOMPARE(log[5].target, QByteArray("/api/tv/film/42"));
        QCOMPARE(log[6].target, QByteArray("/api/tv/film"));
        // Without a content id the douban id takes over as a query parameter; with neither, as in
        // the check above, the bare path is requested.
        QCOMPARE(log[7].target, QByteArray("/api/tv/film?douban_id=123"));
        QCOMPARE(log[8].target, QByteArray("/api/tv/app/version?platform=mac"));
        QCOMPARE(log[9].target, QByteArray("/api//x"));
    }

    // The stored address may have a path of its own. It stays in front of the API path, with a
    // single slash between them although the address ends in one.
    void serverAddressWithPath()
    {
        TestHttpServer server;
        server.setFallback([](const Request &) { return Reply::json(envelope("{}")); });
        TestClient t(server, "transport_base_path");
        t.store->setServerURL(server.baseUrl("/base/"));
        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        QCOMPARE(server.requests().value(0).target, QByteArray("/base/api/tv/channels"));
    }

    void requestBodies()
    {
        TestHttpServer server;
        // One answer serves all five calls: it has both the "list" and the "matches" field, and
        // each call picks what it needs.
        server.setFallback([](const Request &) { return Reply::json(envelope(R"({"list":[],"matches":[]})")); });
        TestClient t(server, "transport_bodies");
        QuorlinClient &c = *t.client;
        QVERIFY(QCoro::waitFor(c.matchVod(titleCard(7, "d1", "标题"), MatchMode::Cached)).ok());
        QVERIFY(QCoro::waitFor(c.searchVodBySource("src", "kw", 1, 12)).ok());
        QVERIFY(QCoro::waitFor(c.getVodDetail({"src", "123", "名"})).ok());
        QVERIFY(QCoro::waitFor(c.parseVod("", "https://x/e1.m3u8")).ok());
        QVERIFY(QCoro::waitFor(c.matchVod(titleCard(8, "", "t", "2024"), MatchMode::Refresh)).ok());

        const QList<Request> log = server.requests();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0].target, QByteArray("/api/tv/vod/match"));
        QCOMPARE(log[0].method, QByteArray("POST"));
        // Fields are written in the order the server's bodies declare them.
        QCOMPARE(log[0].body, QByteArray(R"({"content_id":7,"douban_id":"d1","title":"标题","year":"","force":false})"));
        // The next two bodies are compared field by field, because their value types matter here
        // and not the order of the fields. The page must be a JSON number.
        const QJsonObject search = bodyOf(log[1]);
        QCOMPARE(log[1].target, QByteArray("/api/tv/vod/search"));
        QVERIFY(search.value("page").isDouble());
        QCOMPARE(search.value("page").toInt(), 1);
        QCOMPARE(search.value("limit").toInt(), 12);
        QCOMPARE(search.value("source_key").toString(), QString("src"));
        QCOMPARE(search.value("keyword").toString(), QString("kw"));
        const QJsonObject detail = bodyOf(log[2]);
        // The item id goes out as a string, not a number. A text such as "01" would lose its zero
        // on the way through a number.
        QVERIFY(detail.value("vod_id").isString());
        QCOMPARE(detail.value("vod_id").toString(), QString("123"));
        QCOMPARE(detail.value("vod_name").toString(), QString("名"));
        QCOMPARE(log[3].body, QByteArray("{\"source_key\":\"\",\"url\":\"https:/" "/x/e1.m3u8\"}"));
        // The text is compared whole, so the field order counts. A QJsonObject would sort its keys
        // and put "force" before "title". Compared with the first body, Refresh turns "force" to
        // true and the year of the card is filled in.
        QCOMPARE(log[4].body, QByteArray(R"({"content_id":8,"douban_id":"","title":"t","year":"2024","force":true})"));
    }

    // All four start with a proper scheme, so looking at the prefix alone would let them pass. The
    // port in the third is above 65535, the highest there is.
    void invalidServerAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("port without host") << QString("https://:8080");
        QTest::newRow("path without host") << QString("http:///path");
        QTest::newRow("bad port") << QString("http://127.0.0.1:99999");
        QTest::newRow("space in host") << QString("http://a b");
    }

    // An address the server field refuses can still be in the settings file (written by hand
    // or by another version): no request goes out.
    void invalidServerAddress()
    {
        QFETCH(QString, address);
        TestHttpServer server;
        TestClient t(server, "transport_invalid");
        // The setter refuses the address and reports it, which is why the test has to write it
        // into the settings file itself.
        QVERIFY(!t.store->setServerURL(address));
        {
            // The block ends the life of this QSettings object, whose destructor writes the value
            // to the file before the store is asked for it.
            QSettings raw(t.store->settingsFile(), QSettings::IniFormat);
            raw.setValue(LocalStore::serverUrlKey, address);
        }
        // The store hands the value out unchanged, so it is up to the client to notice that it
        // cannot be used.
        QCOMPARE(t.store->serverURL(), address);
        const Result<ChannelsData> get = QCoro::waitFor(t.client->getChannels());
        QCOMPARE(get.error().kind(), QuorlinError::Kind::InvalidURL);
        QCOMPARE(get.error().description(), QString("服务器地址无效"));
        // GET and POST are both tried; each must give InvalidURL before anything is sent, which
        // the request count of zero confirms.
        const Result<VodParseData> post = QCoro::waitFor(t.client->parseVod("a", "b"));
        QCOMPARE(post.error().kind(), QuorlinError::Kind::InvalidURL);
        QCOMPARE(server.requestCount(), 0);
    }

    // Rows starting with "x:" go through a call that returns data, rows starting with "v:" through
    // postVoid(), which only needs success. The two judge the same body differently: code 0
    // without data is an error for the first and fine for the second.
    void evaluation_data()
    {
        QTest::addColumn<bool>("voidCall");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind"); // QuorlinError::Kind; None = success
        QTest::addColumn<QString>("text");
        using K = QuorlinError::Kind;
        const int ok = int(K::None), server = int(K::ServerError), decoding = int(K::DecodingError);
        // execute
        QTest::newRow("x: code 0 with data") << false << 200 << QByteArray(R"({"code":0,"data":{"total":3}})") << ok << "";
        // A missing code counts as success as long as there is data.
        QTest::newRow("x: no code with data") << false << 200 << QByteArray(R"({"data":{}})") << ok << "";
        // 200 is a success code like 0, but without data the call still fails, and the fallback
        // text then shows that code.
        QTest::newRow("x: code 200 no data") << false << 200 << QByteArray(R"({"code":200})") << server << "请求失败 (200)";
        QTest::newRow("x: code 0 msg no data") << false << 200 << QByteArray(R"({"code":0,"msg":"无数据"})") << server << "无数据";
        QTest::newRow("x: code 0 null data") << false << 200 << QByteArray(R"({"code":0,"data":null})") << server << "请求失败 (0)";
        // An empty "msg" is passed over in favour of "message". The blank one two rows below is
        // not empty and is therefore used as it stands.
        QTest::newRow("x: code 401 message") << false << 200 << QByteArray(R"({"code":401,"msg":"","message":"请登录","data":{}})") << server << "请登录";
        QTest::newRow("x: code -1") << false << 200 << QByteArray(R"({"code":-1,"data":{}})") << server << "请求失败 (-1)";
        QTest::newRow("x: blank msg counts") << false << 200 << QByteArray(R"({"code":5,"msg":" "})") << server << " ";
        // The envelope itself could be read, so this is a server error carrying its message.
        // DecodingError is for bodies that are no envelope at all, as in the next three rows.
        QTest::newRow("x: data of wrong shape") << false << 200 << QByteArray(R"({"code":0,"msg":"坏","data":"text"})") << server << "坏";
        QTest::newRow("x: json array") << false << 200 << QByteArray("[1,2]") << decoding << "响应数据格式异常";
        QTest::newRow("x: html page") << false << 200 << QByteArray("<html></html>") << decoding << "响应数据格式异常";
        QTest::newRow("x: empty body") << false << 200 << QByteArray() << decoding << "响应数据格式异常";
        // The body is no envelope, so the HTTP status makes the text. When an error status does
        // bring an envelope, as in the next row, the envelope's message is preferred.
        QTest::newRow("x: 404 html") << false << 404 << QByteArray("<html>nf</html>") << server << "HTTP 404";
        QTest::newRow("x: 500 envelope msg") << false << 500 << QByteArray(R"({"code":500,"msg":"服务器错误"})") << server << "服务器错误";
        // The empty object is a readable envelope without code or message. The missing code is
        // taken as 200, which is why the text says 200 and not the HTTP status 401.
        QTest::newRow("x: 401 empty object") << false << 401 << QByteArray("{}") << server << "请求失败 (200)";
        // Without a Location header there is nowhere to go, so the redirect status itself ends the
        // call as an error.
        QTest::newRow("x: 302 without location") << false << 302 << QByteArray() << server << "HTTP 302";
        // 204 is a success status, but a call that needs data cannot be content with an empty
        // body. The same answer is a success for postVoid() in the row below.
        QTest::newRow("x: 204 empty") << false << 204 << QByteArray() << decoding << "响应数据格式异常";
        // postVoid
        QTest::newRow("v: 204 empty") << true << 204 << QByteArray() << ok << "";
        QTest::newRow("v: code 0 no data") << true << 200 << QByteArray(R"({"code":0})") << ok << "";
        QTest::newRow("v: code 200 any data") << true << 200 << QByteArray(R"({"code":200,"data":[1]})") << ok << "";
        QTest::newRow("v: code 403 msg") << true << 200 << QByteArray(R"({"code":403,"msg":"禁止"})") << server << "禁止";
        // A body that is not an envelope does not matter here: with a success status, postVoid()
        // needs nothing from it. The plain text row shows the same for something that is not JSON.
        QTest::newRow("v: json array") << true << 200 << QByteArray("[]") << ok << "";
        QTest::newRow("v: plain text") << true << 200 << QByteArray("ok") << ok << "";
        QTest::newRow("v: 500 no body") << true << 500 << QByteArray() << server << "HTTP 500";
        // The HTTP status outweighs the envelope: code 0 does not save a 400, and the envelope
        // only supplies the message.
        QTest::newRow("v: 400 envelope") << true << 400 << QByteArray(R"({"code":0,"message":"参数错误"})") << server << "参数错误";
    }

    void evaluation()
    {
        QFETCH(bool, voidCall);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        TestHttpServer server;
        // The fallback answers any path, so both kinds of call can be pointed at the row's status
        // and body.
        server.setFallback([=](const Request &) { return Reply::json(body, status); });
        TestClient t(server, "transport_evaluation");
        QuorlinError error;
        if (voidCall) {
            // postVoid() is called directly with a made-up path, since only the evaluation of the
            // answer is of interest.
            const Result<Done> r = QCoro::waitFor(QuorlinClientCore::postVoid(t.client.get(), "api/x", QByteArray("{}")));
            error = r.error();
            QCOMPARE(r.ok(), kind == int(QuorlinError::Kind::None));
        } else {
            const Result<FilmPageData> r = QCoro::waitFor(t.client->getFilms(FilmQuery{.channel = "c"}, 1, 25));
            error = r.error();
            QCOMPARE(r.ok(), kind == int(QuorlinError::Kind::None));
            // Only the row with a "total" can show that the data was really decoded; the other
            // successful row has empty data.
            if (r.ok() && body.contains("total"))
                QCOMPARE(r->total, qint64(3));
        }
        QCOMPARE(int(error.kind()), kind);
        // Successful rows leave the text column empty, and the description is not compared for
        // them.
        if (kind != int(QuorlinError::Kind::None))
            QCOMPARE(error.description(), text);
    }

    // Three ways for a connection to fail: closed without an answer, cut in the middle of the
    // body, and a body shorter than announced. The parts that did arrive must not be judged as an
    // answer, so the error has to stay a transport error, not a decoding or server one.
    void transportFailuresStayTransport()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::close());
        // The declared 500 bytes are far more than the envelope has, so the client is still
        // waiting for the rest when the transfer ends.
        server.route("GET", "/api/tv/vod/sources", Reply::json(envelope(R"({"sources":[]})")).header("Content-Length", "500"));
        server.route("GET", "/api/tv/search", [](const Request &) {
            Reply r = Reply::json(envelope(R"({"total":1})"));
            r.mode = Reply::Mode::CloseMidBody;
            return r;
        });
        TestClient t(server, "transport_failures");
        const Result<ChannelsData> closed = QCoro::waitFor(t.client->getChannels());
        QVERIFY(closed.error().isTransport());
        QCOMPARE(closed.error().networkError(), int(QNetworkReply::RemoteHostClosedError));
        QVERIFY(!closed.error().description().isEmpty());
        const Result<FilmPageData> cut = QCoro::waitFor(t.client->searchFilms("a", 1, 36));
        QVERIFY(cut.error().isTransport());
        // A body shorter than its declared length is a broken transfer, not a short answer.
        const Result<QList<VodSourceInfo>> shortBody = QCoro::waitFor(t.client->getVodSources());
        QVERIFY(shortBody.error().isTransport());
        // A broken transfer is reported at once; the call is not sent a second time.
        QCOMPARE(server.requests("GET", "/api/tv/vod/sources").size(), 1);
    }

    // An answer longer than the size limit ends the call as "响应过大", whether its length is
    // declared or found while it arrives, and nothing of it is decoded (every body here is a
    // good envelope the call would take). The limit is set low for the test; the last row
    // keeps the built-in one and declares more than it.
    void answerSizeLimit_data()
    {
        QTest::addColumn<qint64>("limit"); // 0: the built-in one
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("chunked"); // in 8 KiB chunks, one every 30 ms
        QTest::addColumn<QByteArray>("declaredLength"); // "" for the body's own
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("cutShort"); // the limit is passed while most of the body is still to come
        const qint64 kib64 = 64 * 1024;
        QTest::newRow("declared over the limit") << kib64 << 200 << 200 * 1024 << false << QByteArray() << false << false;
        // 400 KiB in 8 KiB chunks is 50 chunks, or about 1.5 seconds at 30 ms each. The first
        // eight make exactly 64 KiB, so the ninth passes the limit with most of the body still
        // unsent.
        QTest::newRow("chunked over the limit") << kib64 << 200 << 400 * 1024 << true << QByteArray() << false << true;
        // The limit is 65535 bytes and the body 65536. Together with the rows for exactly the
        // limit, this pins the boundary: a body as long as the limit is taken, one byte more is
        // refused.
        QTest::newRow("one byte over") << kib64 - 1 << 200 << 64 * 1024 << false << QByteArray() << false << false;
        QTest::newRow("chunked, one byte over") << kib64 - 1 << 200 << 64 * 1024 << true << QByteArray() << false << false;
        QTest::newRow("exactly the limit") << kib64 << 200 << 64 * 1024 << false << QByteArray() << true << false;
        // Only the decoded body counts. With the chunk sizes and line ends this answer is longer
        // than 64 KiB on the wire and is still taken.
        QTest::newRow("chunked, exactly the limit") << kib64 << 200 << 64 * 1024 << true << QByteArray() << true << false;
        // The limit also holds for error answers: the message in this body must not show up, only
        // the one about the size.
        QTest::newRow("error status over the limit") << kib64 << 500 << 200 * 1024 << false << QByteArray() << false
                                                     << false;
        // Just 1024 bytes are really sent, so the declared length alone must end the call. No
        // limit is set, so the built-in one has to be below 65 MiB.
        QTest::newRow("built-in limit, 65 MiB declared") << qint64(0) << 200 << 1024 << false
                                                         << QByteArray::number(65 * 1024 * 1024) << false << true;
    }
    void answerSizeLimit()
    {
        QFETCH(qint64, limit);
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        QFETCH(bool, chunked);
        QFETCH(QByteArray, declaredLength);
        QFETCH(bool, taken);
        QFETCH(bool, cutShort);
        const QByteArray answer = status == 200 ? envelope(R"({"channels":[{"id":1,"title":"电影","path":"/movie"}]})")
                                                : QByteArray(R"({"code":500,"msg":"坏了"})");
        // White space before a JSON value is allowed, so the padding brings the body to exactly
        // bodyBytes and still leaves it decodable. The envelope comes last, so it is complete only
        // once the whole body has arrived.
        const QByteArray body = QByteArray(bodyBytes - answer.size(), ' ') + answer;
        Reply reply = Reply::json(chunked ? chunkedBody(body, 8 * 1024) : body, status);
        // A full chunk has 8192 bytes of data and 8 of framing: "2000" is four characters, and two
        // CRLFs make four more. Each step of the trickle therefore sends one whole chunk.
        if (chunked)
            reply.header("Transfer-Encoding", "chunked").trickle(8 * 1024 + 8, 30);
        // Replaces the length that would otherwise follow from the body, so that the header can
        // promise more than is sent.
        if (!declaredLength.isEmpty())
            reply.header("Content-Length", declaredLength);
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", reply);
        TestClient t(server, "transport_size");
        if (limit > 0)
            t.client->setAnswerSizeLimit(limit);
        const Result<ChannelsData> got = QCoro::waitFor(t.client->getChannels());
        if (taken) {
            QVERIFY2(got.ok(), qPrintable(got.error().description()));
            QCOMPARE(got->channels.size(), 1);
            return;
        }
        QVERIFY(!got.ok());
        QVERIFY(got.error().isTransport());
        QCOMPARE(got.error().description(), QString::fromUtf8("响应过大"));
        // The client lets the connection go rather than read on.
        if (cutShort)
            QVERIFY(server.waitForClosed({1}));
    }

    // Running out of time gives the same error and text for both limits, so the elapsed time is
    // what tells them apart. Each window below lies clear of the other limit.
    void timeouts()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::neverAnswer());
        // Never idle long enough for the idle limit, but far longer than the whole-transfer one.
        server.route("GET", "/api/tv/home", Reply::json(QByteArray(200, ' ') + envelope("{}")).trickle(1, 100));
        TestClient t(server, "transport_timeouts");
        // The second value limits the time without any data, the third the whole transfer. The
        // trickled answer sends a byte every 100 ms, well within 1500 ms, but needs over 20
        // seconds for its more than 200 bytes, so only the 4000 ms can end it.
        t.client->setTimeouts({60000ms, 1500ms, 4000ms});

        // A closed port fails at once.
        QTcpServer probe;
        // Listening without a port number lets the system pick a free one; once the probe is
        // closed, a connection to that port is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        t.store->setServerURL(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        QElapsedTimer timer;
        timer.start();
        const Result<ChannelsData> refused = QCoro::waitFor(t.client->getChannels());
        QCOMPARE(refused.error().networkError(), int(QNetworkReply::ConnectionRefusedError));
        // Below the 1500 ms limit, so the refusal was passed on as it came and not found by
        // waiting.
        QVERIFY2(timer.elapsed() < 1200, qPrintable(QString::number(timer.elapsed())));

        t.store->setServerURL(server.baseUrl());
        timer.restart();
        const Result<ChannelsData> silent = QCoro::waitFor(t.client->getChannels());
        const qint64 silentMs = timer.elapsed();
        QVERIFY(silent.error().isTransport());
        QCOMPARE(silent.error().networkError(), int(QNetworkReply::TimeoutError));
        QCOMPARE(silent.error().description(), QString::fromUtf8("请求超时"));
        // At least about 1500 ms, with a little room for coarse timers, and below the 4000 ms of
        // the whole transfer: it was the idle limit that ended the call.
        QVERIFY2(silentMs >= 1400 && silentMs < 3900, qPrintable(QString::number(silentMs)));

        timer.restart();
        const Result<HomeData> slow = QCoro::waitFor(t.client->getHome());
        const qint64 slowMs = timer.elapsed();
        QCOMPARE(slow.error().networkError(), int(QNetworkReply::TimeoutError));
        QCOMPARE(slow.error().description(), QString::fromUtf8("请求超时"));
        // The lower bound shows that the idle limit did not end this call; the upper one leaves
        // room for a slow machine while staying far below the 20 seconds the answer would take.
        QVERIFY2(slowMs >= 3900 && slowMs < 9000, qPrintable(QString::number(slowMs)));
    }

    void limitsStartWhenSent()
    {
        // 18 calls to one host: six go out at once, the others wait for a connection. Each
        // wave's answers are held for less than the idle limit after their requests arrive,
        // but the later waves wait longer than the idle limit (and the last one longer than
        // the whole-transfer limit) from the moment they were made.
        constexpr int waves = 3, perWave = 6;
        // The third wave waits two holds, 2600 ms, before it is sent, more than the idle limit of
        // 2000 ms, and is answered after three, 3900 ms, more than the whole-transfer limit of
        // 3000 ms. Counted from sending, each call takes about 1300 ms and stays within both.
        constexpr int holdMs = 1300;
        TestHttpServer server;
        auto arrived = std::make_shared<std::atomic<int>>(0);
        // fetch_add() returns the count before this request, so requests 0 to 5 fall into wave 0,
        // 6 to 11 into wave 1 and 12 to 17 into wave 2. The shared pointer keeps one count however
        // often the handler is copied.
        server.route("GET", "/api/tv/films", [arrived](const Request &) {
            const int wave = arrived->fetch_add(1) / perWave;
            return Reply::json(envelope(R"({"items":[],"total":0})")).held("wave" + QByteArray::number(wave));
        });
        TestClient t(server, "transport_limits_sent");
        t.client->setTimeouts({60000ms, 2000ms, 3000ms});
        // The tasks start running when they are created, so all 18 calls are made at about the
        // same moment, long before the later ones get a connection.
        std::vector<QCoro::Task<Result<FilmPageData>>> calls;
        for (int i = 0; i < waves * perWave; ++i)
            calls.push_back(t.client->getFilms(FilmQuery{.channel = "c"}, i + 1, 25));
        for (int wave = 0; wave < waves; ++wave) {
            const QByteArray name = "wave" + QByteArray::number(wave);
            QVERIFY2(server.waitForHeld(name, perWave, 10000), name.constData());
            // qWait() keeps the event loop running, so the client's timers can fire during the
            // hold. A plain sleep would hide a limit that ran out.
            QTest::qWait(holdMs);
            // The calls behind are still waiting for a connection.
            QCOMPARE(server.requestCount(), (wave + 1) * perWave);
            // Answering this wave frees its six connections, which lets the next six requests go
            // out.
            server.release(name);
        }
        for (auto &call : calls) {
            const Result<FilmPageData> page = QCoro::waitFor(std::move(call));
            QVERIFY2(page.ok(), qPrintable(page.error().description()));
        }
    }

    void redirectsKeepTokenOnlyOnOrigin()
    {
        TestHttpServer other;
        other.route("GET", "/elsewhere", Reply::json(envelope("{}")));
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::redirect(302, "/api/tv/moved"));
        server.route("GET", "/api/tv/moved", Reply::json(envelope("{}")));
        server.route("GET", "/api/tv/home", Reply::redirect(307, other.baseUrl("/elsewhere").toUtf8()));
        // After a 303 the call goes on as a GET without its body, so only a GET route is set up
        // for the new address.
        server.route("POST", "/api/tv/vod/parse", Reply::redirect(303, "/api/tv/parsed"));
        server.route("GET", "/api/tv/parsed", Reply::json(envelope(R"({"play_url":"/p"})")));
        TestClient t(server, "transport_redirects");
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken("secret");

        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        QCOMPARE(server.requests("GET", "/api/tv/moved").value(0).header("Authorization"), QByteArray("Bearer secret"));
        QVERIFY(QCoro::waitFor(t.client->getHome()).ok());
        QCOMPARE(other.requestCount(), 1);
        // The call itself may go on to the other server, since it has no body to give away; the
        // token stays behind.
        QVERIFY(!other.requests().value(0).hasHeader("Authorization"));
        const Result<VodParseData> parsed = QCoro::waitFor(t.client->parseVod("k", "u"));
        QVERIFY(parsed.ok());
        // The relative address in the answer is completed with the client's server address.
        QCOMPARE(parsed->playUrl, server.baseUrl("/p"));
        QCOMPARE(server.requests("GET", "/api/tv/parsed").size(), 1);
    }

    void bodiesNeverLeaveTheOrigin()
    {
        // The login's e-mail and password must not reach another server, and that server's
        // token must not be taken, whatever kind of redirect points there.
        TestHttpServer other;
        // A complete login answer, offered for both POST and GET: a call that followed the
        // redirect in either form would succeed and leave a token and a member in the store.
        const QByteArray login = envelope(R"({"token":"foreign","member":{"id":9,"email":"x@example.org"}})");
        other.route("POST", "/api/tv/auth/login", Reply::json(login));
        other.route("GET", "/api/tv/auth/login", Reply::json(login));
        other.route("POST", "/api/tv/vod/parse", Reply::json(envelope(R"({"play_url":"/p"})")));
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login", Reply::redirect(307, other.baseUrl("/api/tv/auth/login").toUtf8()));
        // A 303 would drop the body on the way, yet this call has to stop as well: what counts is
        // that the request being redirected has a body.
        server.route("POST", "/api/tv/vod/parse", Reply::redirect(303, other.baseUrl("/api/tv/vod/parse").toUtf8()));
        server.route("POST", "/api/tv/vod/match", Reply::redirect(308, "/api/tv/vod/matched"));
        server.route("POST", "/api/tv/vod/matched", Reply::json(envelope(R"({"matches":[]})")));
        TestClient t(server, "transport_redirect_bodies");
        QCoro::waitFor(t.store->tokenReady());

        const Result<MemberProfile> member = QCoro::waitFor(t.client->loginWithPassword("m@example.org", "pw"));
        QVERIFY(member.error().isTransport());
        QCOMPARE(member.error().networkError(), int(QNetworkReply::InsecureRedirectError));
        QVERIFY(!member.error().description().isEmpty());
        // The refused login leaves nothing behind, neither a token nor a member.
        QCOMPARE(t.store->authToken(), QString());
        QVERIFY(!t.store->member());

        const Result<VodParseData> parsed = QCoro::waitFor(t.client->parseVod("k", "u"));
        QVERIFY(parsed.error().isTransport());
        // Zero covers both the login and the parse call: neither got as far as a request to the
        // other server.
        QCOMPARE(other.requestCount(), 0);

        // On the same origin a body follows a 307/308 as before.
        t.store->setAuthToken("secret");
        QVERIFY(QCoro::waitFor(t.client->matchVod(titleCard(1, "", "t"), MatchMode::Cached)).ok());
        // A 308 keeps the method, so the request arrives as a POST, with its body and its token.
        const Request matched = server.requests("POST", "/api/tv/vod/matched").value(0);
        QCOMPARE(bodyOf(matched).value("title").toString(), QString("t"));
        QCOMPARE(matched.header("Authorization"), QByteArray("Bearer secret"));
    }

    void httpsNeverStepsDownToHttp()
    {
        const TlsIdentity tls = trustedLoopbackTls("transport_tls");
        QVERIFY2(!tls.isNull(), "openssl could not make a loopback certificate");

        TestHttpServer plain;
        plain.setFallback([](const Request &) { return Reply::json(envelope("{}")); });
        TestHttpServer secure(tls);
        // Same host and same port as the TLS server, with only the scheme lowered to http. This
        // shows that the refusal does not depend on the target being another host or port.
        const QByteArray sameHostDown = "http://127.0.0.1:" + QByteArray::number(secure.port()) + "/api/tv/channels";
        secure.route("GET", "/api/tv/vod/sources", Reply::json(envelope(R"({"sources":[]})")));
        secure.route("GET", "/api/tv/home", Reply::redirect(302, plain.baseUrl("/api/tv/home").toUtf8()));
        secure.route("GET", "/api/tv/channels", Reply::redirect(301, sameHostDown));
        secure.route("POST", "/api/tv/vod/parse", Reply::redirect(307, plain.baseUrl("/api/tv/vod/parse").toUtf8()));
        TestClient t(secure, "transport_https_down");
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken("secret");

        QVERIFY(QCoro::waitFor(t.client->getVodSources()).ok()); // the TLS server itself answers
        // The token does go out on the direct call, so there is something to lose in the redirects
        // that follow.
        QCOMPARE(secure.requests().value(0).header("Authorization"), QByteArray("Bearer secret"));
        const Result<HomeData> elsewhere = QCoro::waitFor(t.client->getHome());
        // This call has no body, and http to another origin would let it go on without its token.
        // Stepping down from https ends it altogether.
        QCOMPARE(elsewhere.error().networkError(), int(QNetworkReply::InsecureRedirectError));
        const Result<ChannelsData> sameHost = QCoro::waitFor(t.client->getChannels());
        QCOMPARE(sameHost.error().networkError(), int(QNetworkReply::InsecureRedirectError));
        QVERIFY(!sameHost.error().description().isEmpty());
        QVERIFY(QCoro::waitFor(t.client->parseVod("k", "u")).error().isTransport());
        QCOMPARE(plain.requestCount(), 0);
        // One request for each of the four calls; none was sent again after its redirect.
        QCOMPARE(secure.requestCount(), 4);
    }

    void upgradeToHttpsKeepsTheCall()
    {
        // The same host moving a call from http to https on the default ports keeps its token
        // and its body. Needs 127.0.0.1:80 and :443; the redirect rule below covers the same
        // decision where they cannot be had.
        const TlsIdentity tls = trustedLoopbackTls("transport_upgrade");
        QVERIFY2(!tls.isNull(), "openssl could not make a loopback certificate");
        // The ports are fixed because the rule under test holds for the default ports, 80 for http
        // and 443 for https. Where the system does not allow them, the test is skipped rather than
        // failed.
        TestHttpServer plain(80);
        TestHttpServer secure(tls, 443);
        if (!plain.isListening() || !secure.isListening())
            QSKIP("127.0.0.1:80 and :443 are not free to this user");
        plain.setFallback([](const Request &r) {
            // A POST gets 308, which keeps method and body; for a GET 301 is enough. The target is
            // passed on unchanged, and an https address without a port means 443.
            return Reply::redirect(r.method == "POST" ? 308 : 301, "https://127.0.0.1" + r.target);
        });
        secure.route("GET", "/api/tv/channels", Reply::json(envelope("{}")));
        secure.route("POST", "/api/tv/vod/match", Reply::json(envelope(R"({"matches":[]})")));
        TestClient t(plain, "transport_upgrade");
        t.store->setServerURL("http://127.0.0.1");
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken("secret");

        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        QVERIFY(QCoro::waitFor(t.client->matchVod(titleCard(1, "", "t"), MatchMode::Cached)).ok());
        const Request got = secure.requests("GET", "/api/tv/channels").value(0);
        QCOMPARE(got.header("Authorization"), QByteArray("Bearer secret"));
        const Request posted = secure.requests("POST", "/api/tv/vod/match").value(0);
        QCOMPARE(posted.header("Authorization"), QByteArray("Bearer secret"));
        QCOMPARE(bodyOf(posted).value("title").toString(), QString("t"));
    }

    // "origin" is where the call started, "from" the address that answered with the redirect and
    // "to" where it points. The token depends on comparing "to" with "origin", stepping down from
    // https on comparing it with "from"; a body may not go anywhere the token may not.
    void redirectRule_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("body");
        QTest::addColumn<int>("step");
        using S = quorlin::wire::RedirectStep;
        const auto row = [](const char *name, const char *origin, const char *from, const char *to, bool body, S step) {
            QTest::newRow(name) << QString(origin) << QString(from) << QString(to) << body << int(step);
        };
        row("same origin", "https://a.example/x", "https://a.example/x", "https://a.example/y", true, S::Follow);
        // Host names ignore case and :443 is the default for https, so this is still the same
        // origin.
        row("explicit default port", "https://a.example/x", "https://a.example/x", "https://A.example:443/y", true, S::Follow);
        row("other host, no body", "https://a.example/x", "https://a.example/x", "https://b.example/y", false, S::FollowWithoutToken);
        row("other host, body", "https://a.example/x", "https://a.example/x", "https://b.example/y", true, S::Refuse);
        // The port is part of the origin: the same host on 8080 is a stranger, and the body must
        // not go there.
        row("other port, body", "http://a.example/x", "http://a.example/x", "http://a.example:8080/y", true, S::Refuse);
        row("https to http, no body", "https://a.example/x", "https://a.example/x", "http://a.example/y", false, S::Refuse);
        row("https to http elsewhere", "https://a.example/x", "https://a.example/x", "http://b.example/y", false, S::Refuse);
        // The target has the very origin the call started from, but the call has reached https by
        // now, and going back to http is refused all the same.
        row("back down after upgrade", "http://a.example/x", "https://a.example/x", "http://a.example/y", false, S::Refuse);
        row("upgrade keeps token", "http://a.example/x", "http://a.example/x", "https://a.example/y", false, S::Follow);
        row("upgrade keeps body", "http://a.example:80/x", "http://a.example/x", "https://a.example:443/y", true, S::Follow);
        // An upgrade keeps the token only between the default ports. From 8080 to 8443 it is
        // treated like any other change of origin: on without the token, or not at all if there is
        // a body, as in the next row.
        row("upgrade on other port", "http://a.example:8080/x", "http://a.example:8080/x", "https://a.example:8443/y", false, S::FollowWithoutToken);
        row("upgrade on other port, body", "http://a.example:8080/x", "http://a.example:8080/x", "https://a.example/y", true, S::Refuse);
        row("upgrade to other host", "http://a.example/x", "http://a.example/x", "https://b.example/y", true, S::Refuse);
        // The token is held back per hop, not dropped for good: the target is compared with the
        // start of the call, so it is sent again once the call is back home.
        row("after leaving, home again", "https://a.example/x", "https://b.example/y", "https://a.example/z", false, S::Follow);
        row("other scheme", "https://a.example/x", "https://a.example/x", "ftp://a.example/y", false, S::Refuse);
    }

    void redirectRule()
    {
        QFETCH(QString, origin);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, body);
        QFETCH(int, step);
        // The rule is a plain function of the three addresses and the body flag, so these rows
        // need neither a server nor a client.
        QCOMPARE(int(quorlin::wire::redirectStep(QUrl(origin), QUrl(from), QUrl(to), body)), step);
    }

    void clientGoneEndsRequests()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::neverAnswer());
        // Created with new so that the client can be destroyed in the middle of the test, while
        // the task it returned lives on.
        auto *t = new TestClient(server, "transport_gone");
        QCoro::Task<Result<ChannelsData>> task = t->client->getChannels();
        // Without this wait the client might be gone before the request is out, and the test would
        // not cover a request under way.
        QVERIFY(server.waitForRequests(1, 5000));
        delete t; // aborts the request
        // The task outlives its client and must still finish, with a cancelled error; a task that
        // never became ready would hang here.
        const Result<ChannelsData> result = QCoro::waitFor(std::move(task));
        QVERIFY(result.error().isTransport());
        QCOMPARE(result.error().networkError(), int(QNetworkReply::OperationCanceledError));
    }
};

// These tests need an event loop for sockets and timers but no GUI, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(ClientTransportTest)
#include "tst_client_transport.moc"
