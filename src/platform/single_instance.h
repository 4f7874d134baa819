#pragma once
// Keeps a second copy of the program from starting for the same user.
//
// A lock file in the user's private runtime folder (or the user-data folder when there is none)
// holds the claim for the life of the process; a lock left by a crashed process is recognised
// as stale and taken over, also when its process id now belongs to another program or it was
// written under another host name: only a lock that a live process holds counts. The local
// socket lives in the same folder, never in the shared temporary folder. Names carry the user
// id, so another user can never block start-up.
#include <memory>
#include <string>

class QLockFile;
class QLocalServer;

namespace osbn::platform {

class SingleInstance {
public:
    // `name` distinguishes programs (tests use their own); `lock_dir` overrides the folder.
    explicit SingleInstance(std::string name = "ostrebane", std::string lock_dir = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims the instance; false when another live process of this user holds it.
    bool acquire();
    bool held() const;
    // Publishes the per-user local socket of the running instance (socket_path()), so later
    // tools can reach it. Needs the Qt application; call after it exists. No effect unless held.
    bool listen();

    std::string lock_path() const;
    std::string server_name() const;  // "<name>-<uid>"
    std::string socket_path() const;  // the socket's file: "<runtime folder>/<name>-<uid>"

private:
    std::string name_;
    std::string lock_dir_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace osbn::platform
