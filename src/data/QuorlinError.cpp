/*
 * Gives the text shown for an error: server and transport errors carry their own message, the
 * other kinds map to a fixed Chinese wording.
 */
#include "QuorlinError.h"

QString QuorlinError::description() const
{
    switch (m_kind) {
    case Kind::ServerError:
        return m_message;
    case Kind::InvalidURL:
        return QStringLiteral("服务器地址无效");
    case Kind::DecodingError:
        return QStringLiteral("响应数据格式异常");
    case Kind::Transport:
        return m_message;
    case Kind::Encoding:
        return QStringLiteral("请求数据无法编码");
    case Kind::None:
        break;
    }
    return QStringLiteral("未知错误");
}
