#pragma once

// What the home screen's tests (and its benchmark) share.

#include "AppState.h"

// An application state whose feed, loading flag and error the test sets directly.
class FeedState : public AppState
{
public:
    using AppState::AppState;
    using AppState::setHomeData;
    using AppState::setHomeError;
    using AppState::setHomeLoading;
};
