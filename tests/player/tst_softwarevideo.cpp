// mpv's software renderer on its own, the way the player draws where the windows have no
// OpenGL: the pictures it makes in memory are the stream's frames, at the video's size until a
// surface gives one, redrawn at a new size while paused; a picture a surface holds is never
// drawn into and outlives the session; the pool keeps video cores of each kind apart. Against
// media made by ffmpeg and served by a real 127.0.0.1 server.

#include "MpvSession.h"
#include "MpvSessionPool.h"
#include "MpvSoftwareHost.h"
#include "PlayerMedia.h"
#include "TestHttpServer.h"

#include <QImage>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <memory>

using quorlin::MpvSoftwareFrames;
using quorlin::test::TestHttpServer;

namespace {

QByteArray pixelsOf(const QImage &image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    return out;
}

bool isBlack(QRgb c)
{
    return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16;
}

} // namespace

class TestSoftwareVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_media = playertest::makeMedia("software", 6, "640x360");
        QVERIFY2(m_media.ok, "ffmpeg could not make the test media");
        m_server.serveFiles("/media/", m_media.dir);
        // The frame at 2 s as ffmpeg decodes it, for comparison.
        QVERIFY(playertest::runFfmpeg({"-ss", "2", "-i", "clip.mp4", "-frames:v", "1", "at2.png"}, m_media.dir));
        QVERIFY(m_reference.load(m_media.dir + "/at2.png"));
        // A stream of another look: plain red.
        QVERIFY(playertest::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=640x360:rate=25", "-t", "3",
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                       "-movflags", "+faststart", "red.mp4"},
                                      m_media.dir));
    }

    // Opened paused at 2 s: the picture is that frame, at the video's size (no surface has
    // given one yet), opaque, in the right channel order and upright.
    void thePictureIsTheStreamsFrame()
    {
        MpvSession session(MpvSession::Output::Video, MpvSession::VideoApi::Software);
        QVERIFY(session.isValid());
        QCOMPARE(session.videoApi(), MpvSession::VideoApi::Software);
        QVERIFY(session.load(m_server.baseUrl("/media/clip.mp4"), 2.0) > 0);
        session.pause();
        QVERIFY(session.softwareFrames());
        QVERIFY(!session.frameStore());
        QTRY_VERIFY_WITH_TIMEOUT(!session.softwareFrames()->newest().image.isNull(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(session.timeControl() == MpvSession::TimeControl::Paused, 5000);
        const QImage picture = session.softwareFrames()->newest().image;
        QCOMPARE(picture.size(), QSize(640, 360));
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        const QImage reference = m_reference.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(reference.size(), picture.size());
        qint64 sum = 0;
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                opaque += qAlpha(a[x]) == 255 ? 1 : 0;
                sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x]))
                       + std::abs(qBlue(a[x]) - qBlue(b[x]));
            }
        }
        QCOMPARE(opaque, picture.width() * picture.height());
        const double mean = double(sum) / (3.0 * picture.width() * picture.height());
        // Colour conversion and chroma upsampling differ a little between the two decoders.
        QVERIFY2(mean < 6, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
    }

    // A surface's size arrives while paused: the same frame is drawn again at that size,
    // letterboxed by mpv (a 16:9 picture in a square: black above and below).
    void aSurfaceSizeRedrawsTheFrameWhilePaused()
    {
        MpvSession session(MpvSession::Output::Video, MpvSession::VideoApi::Software);
        QVERIFY(session.load(m_server.baseUrl("/media/clip.mp4"), 2.0) > 0);
        session.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!session.softwareFrames()->newest().image.isNull(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(session.timeControl() == MpvSession::TimeControl::Paused, 5000);
        const std::shared_ptr<MpvSoftwareFrames> frames = session.softwareFrames();
        frames->setTargetSize(QSize(400, 400));
        QTRY_COMPARE_WITH_TIMEOUT(frames->newest().image.size(), QSize(400, 400), 5000);
        const QImage square = frames->newest().image;
        // 400 × 225 in the middle.
        for (const QPoint p : {QPoint(200, 40), QPoint(20, 80), QPoint(380, 320), QPoint(200, 360)})
            QVERIFY2(isBlack(square.pixel(p)), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        int lit = 0, all = 0;
        for (int y = 100; y < 300; y += 4)
            for (int x = 0; x < 400; x += 4, ++all)
                lit += isBlack(square.pixel(x, y)) ? 0 : 1;
        QVERIFY(lit > all * 0.8);
        QVERIFY(session.timeControl() == MpvSession::TimeControl::Paused);
    }

    // A surface holds the picture it shows while the stream plays on: the renderer draws the
    // later frames elsewhere, never into it; the held picture stays readable after the session
    // is gone.
    void aHeldPictureIsNeverDrawnIntoAndOutlivesTheSession()
    {
        auto session = std::make_unique<MpvSession>(MpvSession::Output::Video, MpvSession::VideoApi::Software);
        QVERIFY(session->load(m_server.baseUrl("/media/clip.mp4")) > 0);
        const std::shared_ptr<MpvSoftwareFrames> frames = session->softwareFrames();
        QTRY_VERIFY_WITH_TIMEOUT(frames->serial() >= 3, 15000);
        const MpvSoftwareFrames::Frame held = frames->newest();
        QVERIFY(!held.image.isNull());
        const QByteArray before = pixelsOf(held.image);
        // Every frame of the test picture differs from the one before.
        QTRY_VERIFY_WITH_TIMEOUT(frames->serial() >= held.serial + 12, 10000);
        QVERIFY(pixelsOf(frames->newest().image) != before);
        QCOMPARE(pixelsOf(held.image), before);

        session.reset();
        QVERIFY(frames->newest().image.isNull());
        QCOMPARE(pixelsOf(held.image), before);
    }

    // A new stream replaces the last one: its picture goes at once, and what is shown next is
    // the new stream's first frame, even when a surface's new size asks for a drawing while
    // the new stream opens (mpv would draw the last stream's picture again).
    void aNewStreamShowsNothingOfTheLastOne()
    {
        MpvSession session(MpvSession::Output::Video, MpvSession::VideoApi::Software);
        QVERIFY(session.load(m_server.baseUrl("/media/clip.mp4")) > 0);
        const std::shared_ptr<MpvSoftwareFrames> frames = session.softwareFrames();
        QTRY_VERIFY_WITH_TIMEOUT(frames->serial() >= 3, 15000);
        QImage firstShown;
        connect(&session, &MpvSession::frameRendered, this, [&] {
            if (firstShown.isNull())
                firstShown = frames->newest().image;
        });
        QVERIFY(session.load(m_server.baseUrl("/media/red.mp4")) > 0);
        QVERIFY(frames->newest().image.isNull());
        frames->setTargetSize(QSize(320, 180));
        QTRY_VERIFY_WITH_TIMEOUT(!firstShown.isNull(), 15000);
        const QRgb middle = firstShown.pixel(firstShown.width() / 2, firstShown.height() / 2);
        QVERIFY2(qRed(middle) > 200 && qGreen(middle) < 60 && qBlue(middle) < 60,
                 qPrintable(QColor(middle).name()));
    }

    // Video cores drawing for OpenGL and for the software renderer are lent, kept and lent
    // again each to their own kind.
    void thePoolKeepsEachKindOfVideoCoreApart()
    {
        MpvSessionPool pool;
        QPointer<MpvSession> gl = pool.lend(MpvSession::Output::Video, MpvSession::VideoApi::OpenGL);
        QPointer<MpvSession> sw = pool.lend(MpvSession::Output::Video, MpvSession::VideoApi::Software);
        QVERIFY(gl && sw && gl != sw);
        QCOMPARE(gl->videoApi(), MpvSession::VideoApi::OpenGL);
        QCOMPARE(sw->videoApi(), MpvSession::VideoApi::Software);
        QVERIFY(!gl->softwareHost());
        QVERIFY(!sw->renderHost());
        pool.giveBack(gl);
        QCOMPARE(pool.kept(MpvSession::Output::Video, MpvSession::VideoApi::OpenGL), gl.data());
        QVERIFY(!pool.kept(MpvSession::Output::Video, MpvSession::VideoApi::Software));
        pool.giveBack(sw);
        QCOMPARE(pool.kept(MpvSession::Output::Video, MpvSession::VideoApi::Software), sw.data());
        QCOMPARE(pool.lend(MpvSession::Output::Video, MpvSession::VideoApi::Software), sw.data());
        QCOMPARE(pool.lend(MpvSession::Output::Video, MpvSession::VideoApi::OpenGL), gl.data());
        // Headless cores are neither.
        MpvSession *headless = pool.lend(MpvSession::Output::Headless, MpvSession::VideoApi::Software);
        QCOMPARE(headless->videoApi(), MpvSession::VideoApi::OpenGL);
        QVERIFY(headless != gl && headless != sw);
    }

private:
    playertest::Media m_media;
    TestHttpServer m_server;
    QImage m_reference;
};

QTEST_MAIN(TestSoftwareVideo)
#include "tst_softwarevideo.moc"
