#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>

class QIODevice;
class QObject;

// Web profiles made by the web engine module, which is loaded when the first
// one is made: until a web view is shown, none of the web engine's libraries
// are loaded. Everything here speaks Qt Core only.
namespace WebProfiles {

// A URL scheme the app serves itself: host syntax, secure, fetchable with CORS.
struct Scheme
{
    QByteArray name;
    // Whether its pages may load local resources.
    bool allowsLocalAccess = false;
};

// The answer to one request of a profile's scheme. No body: not found, or
// failed where `failed` says so. The body is handed over to the web engine.
struct Answer
{
    QByteArray mimeType;
    QIODevice *body = nullptr;
    bool failed = false;
};

struct Setup
{
    QByteArray scheme;
    // Answers a request of `scheme`; `owner` is to parent the body to.
    std::function<Answer(const QUrl &url, QObject *owner)> answer;
    // Whether any request of the profile may go ahead; none given: all may.
    std::function<bool(const QUrl &url)> allowsRequest;
};

// Before the application object: what the web engine needs of the process
// (contexts shared between windows), so its module may load later.
void prepareProcess();
// Before the first web view is made: schemes the web engine must know first.
void declareScheme(const Scheme &scheme);
// Loads the module and registers the declared schemes, once; false if the
// module cannot be loaded. Must run before the first web view (a
// WebEngineView made first uses the default profile, which starts the web
// engine: schemes registered after that are ignored).
bool load();
// An off-the-record profile (a QQuickWebEngineProfile) that keeps nothing
// on disk, serving `setup.scheme`; null if the module cannot be loaded.
QObject *create(const Setup &setup, QObject *parent);

// The module's functions.
using RegisterFunction = void (*)(const QList<Scheme> &schemes);
inline constexpr char registerSymbol[] = "zorvathRegisterWebSchemes";
using CreateFunction = QObject *(*)(const Setup &setup, QObject *parent);
inline constexpr char createSymbol[] = "zorvathCreateWebProfile";

} // namespace WebProfiles
