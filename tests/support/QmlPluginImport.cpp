// Pulls the static QML module "Quorlin" into every test executable.
#include <QtQml/QQmlExtensionPlugin>
Q_IMPORT_QML_PLUGIN(QuorlinPlugin)
