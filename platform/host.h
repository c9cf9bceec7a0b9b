// What lies under the screen and keyboard: a real terminal or a test.
// The toolkit above never knows which one it is.
#pragma once

class Host {
public:
    virtual ~Host() = default;
    // Shows the screen, then waits until at least one key is queued.
    virtual void WaitForKeys() = 0;
    // Takes in the keys that have already arrived, without waiting.
    virtual void PollKeys() = 0;
    // Shows the screen now, before work that does not wait for a key.
    virtual void ShowScreen() = 0;
    virtual bool Monochrome() const = 0;

protected:
    Host() = default;
    Host(const Host&) = default;
    Host& operator=(const Host&) = default;
};

// The host in use; none means a headless screen whose key queue must never
// run dry.
void InstallHost(Host* host);
Host* CurrentHost();
