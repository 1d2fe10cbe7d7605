#pragma once
// The records of the content service's interface and of the client's own library.
//
// Every record is a plain value: copied freely, safe on any thread. Each one
// - decodes leniently from one JSON value with `static std::optional<T> decode(const QJsonValue &)`,
//   which fails only when the value is not a JSON object (see LenientJson.h for the rules);
// - is a Q_GADGET registered as a QML value type: its fields are properties of the same name.
//   Lists of records are exposed to QML as QVariantList properties of the field's name (through
//   RecordsQml.h); an optional record as `hasX` plus `x` (an undefined QVariant when absent).
//
// Keys are the field names in snake case, except the camel-case "subName", "picSlide" and
// "doubanId" of the resource-site item and detail ("vod_class" stays snake case).
//
// Only the stored records (`MemberProfile`, `WatchHistoryItem`, `FavoriteItem`) are written:
// `encode()` gives std::nullopt when a real field is not finite, so the store keeps its old value.
// The request bodies of the client's calls are built by the client next to the calls.
//
// Text equality in every `operator==` is Unicode canonical equivalence (TextRules.h), and
// `qHash` agrees with it. Texts from the server are plain text; views never show them as rich
// text.
//
// The records live in one header per part of the interface: the envelope (ApiEnvelope.h), the
// catalogue (CatalogRecords.h), the resource sites (SiteRecords.h), the member and the library
// (MemberRecords.h), and the records made of those (CompositeRecords.h). This header brings in
// all of them.

#include "ApiEnvelope.h"
#include "CatalogRecords.h"
#include "CompositeRecords.h"
#include "MemberRecords.h"
#include "SiteRecords.h"
