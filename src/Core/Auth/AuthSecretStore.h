#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

class SecretStore;

// The store of the account's sign-in items: the Secret Service when one
// answers, else an owner-only file in the app's data folder.
class AuthSecretStore
{
public:
    static constexpr const char *service = "com.quorvex.auth";

    // Chosen once per process; the fallback is logged once.
    static std::shared_ptr<SecretStore> shared();
    // The same choice, asking the Secret Service without a nested event loop.
    static QCoro::Task<std::shared_ptr<SecretStore>> sharedAsync();
};
