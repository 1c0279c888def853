#pragma once
// Runs a blocking piece of work (a network exchange) on a thread of its own while the calling thread keeps
// its event loop turning: windows stay drawn and timers run, but the operator's input waits until the work
// ends, so nothing of the window is started a second time meanwhile.

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace qx {

template <class F>
auto executaForaDaInterface(F&& trabalho) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (!QCoreApplication::instance()) return trabalho();
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> resultado{};
    std::unique_ptr<QThread> t(QThread::create([&] {
        if constexpr (std::is_void_v<R>)
            trabalho();
        else
            resultado.emplace(trabalho());
    }));
    QEventLoop espera;
    QObject::connect(t.get(), &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
    t->start();
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    t->wait();
    if constexpr (!std::is_void_v<R>) return std::move(*resultado);
}

}  // namespace qx
