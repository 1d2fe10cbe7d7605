import QtQuick
import Quorlin

// The root item of every screen. The root view creates a screen with the shared state and the
// current route (both required, so a screen that is missing one fails to load instead of
// showing nothing) and hands a kept screen each later route of its kind. A screen binds its
// model from these two, e.g.
//
//     ScreenRoot {
//         id: screen
//         model: DetailView {
//             appState: screen.appState
//             target: screen.route.target
//         }
//     }
//
// and the root view calls `model.becameCurrent()` each time the route becomes current, after
// the new route is bound. Screens under the top bar keep `QuorlinMetrics.topBarHeight` clear at
// their top.
Item {
    required property AppState appState
    required property macRoute route
    property ScreenModel model
}
