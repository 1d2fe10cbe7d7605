#include "CinemaVideoSurface.h"

#include "MpvRenderHost.h"
#include "MpvSession.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>

#include <algorithm>

// Draws on Qt Quick's render thread. It keeps shared ownership of the frames it copies from,
// never a pointer into the session or the item: the GUI thread may delete the player's model
// (its session and render host) and the item while a frame is being drawn. What it has to
// report to the item waits for the next synchronize(), when the GUI thread is blocked.
class CinemaVideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *surface = static_cast<CinemaVideoSurface *>(item);
        if (m_framesToReport > 0) {
            surface->addFramesShown(m_framesToReport);
            m_framesToReport = 0;
        }
        MpvSession *session = surface->m_session.data();
        m_store = session && surface->m_holdsVideo ? session->frameStore() : nullptr;
    }

    void render() override
    {
        auto *gl = QOpenGLContext::currentContext()->extraFunctions();
        QOpenGLFramebufferObject *target = framebufferObject();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, target->handle());
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        if (!m_store)
            return;
        m_store->setTargetSize(target->size());
        QMutexLocker lock(&m_store->lock());
        const quorlin::MpvFrameStore::Frame frame = m_store->frontLocked();
        if (!frame.texture || frame.size.isEmpty())
            return;
        if (!m_readFbo)
            gl->glGenFramebuffers(1, &m_readFbo);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   frame.texture, 0);
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->handle());
        // Aspect fit: the whole picture, letterboxed.
        const QSize out = target->size();
        const double scale = std::min(double(out.width()) / frame.size.width(),
                                      double(out.height()) / frame.size.height());
        const int w = std::max(1, int(frame.size.width() * scale + 0.5));
        const int h = std::max(1, int(frame.size.height() * scale + 0.5));
        const int x = (out.width() - w) / 2;
        const int y = (out.height() - h) / 2;
        gl->glBlitFramebuffer(0, 0, frame.size.width(), frame.size.height(), x, y, x + w, y + h,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // The read framebuffer lets go of the texture before the lock does: the host may
        // delete the texture as soon as it can take the lock.
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, target->handle());
        // The copy is done before the render thread may draw into that texture again.
        gl->glFinish();
        if (frame.serial != m_lastSerial) {
            m_lastSerial = frame.serial;
            ++m_framesToReport;
        }
    }

    // Runs on the render thread with its context current: the read framebuffer is its own.
    ~CinemaVideoRenderer() override
    {
        if (m_readFbo && QOpenGLContext::currentContext())
            QOpenGLContext::currentContext()->extraFunctions()->glDeleteFramebuffers(1, &m_readFbo);
    }

private:
    std::shared_ptr<quorlin::MpvFrameStore> m_store;
    GLuint m_readFbo = 0;
    quint64 m_lastSerial = 0;
    quint64 m_framesToReport = 0;
};

CinemaVideoSurface::CinemaVideoSurface(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    // A resize re-creates the frame at the new size at once.
    setTextureFollowsItemSize(true);
}

QQuickFramebufferObject::Renderer *CinemaVideoSurface::createRenderer() const
{
    return new CinemaVideoRenderer;
}

void CinemaVideoSurface::setSession(MpvSession *session)
{
    if (m_session == session)
        return;
    if (m_frameConnection)
        disconnect(m_frameConnection);
    m_session = session;
    if (session)
        m_frameConnection = connect(session, &MpvSession::frameRendered, this, [this] {
            if (m_holdsVideo)
                update();
        });
    emit sessionChanged();
    update();
}

void CinemaVideoSurface::setHoldsVideo(bool holds)
{
    if (m_holdsVideo == holds)
        return;
    m_holdsVideo = holds;
    emit holdsVideoChanged();
    update();
}

void CinemaVideoSurface::addFramesShown(quint64 count)
{
    // Called from the render thread while the GUI thread waits in the sync: the signal itself
    // goes out on the GUI thread.
    m_framesShown.fetch_add(count);
    QMetaObject::invokeMethod(this, [this] { emit framesShownChanged(); }, Qt::QueuedConnection);
}
