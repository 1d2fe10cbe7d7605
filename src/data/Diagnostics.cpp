#include "Diagnostics.h"

// Only critical messages are on by default, and none is ever written: every line stays off
// until a rule enables it.
Q_LOGGING_CATEGORY(quorlinHttp, "quorlin.http", QtCriticalMsg)
Q_LOGGING_CATEGORY(quorlinStore, "quorlin.store", QtCriticalMsg)
Q_LOGGING_CATEGORY(quorlinPlayer, "quorlin.player", QtCriticalMsg)
