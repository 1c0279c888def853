#pragma once
// Where a report goes: the preview window and the printer system. The windows give the real preview; tests
// give a double that keeps what would have been shown. Jobs go to the printer system off the UI thread.

#include <functional>

#include "reports/envio.h"
#include "reports/relatorio.h"

namespace qx::rel {

class SaidaRelatorio {
public:
    using Fim = std::function<void(const Resultado<int>&)>;
    virtual ~SaidaRelatorio() = default;
    // Shows the report in the preview (modal); the operator prints or exports from there.
    virtual void visualiza(const Relatorio& relatorio) = 0;
    // Sends a job; fim gets the job number or the message, on the caller's thread.
    virtual void imprime(const Trabalho& trabalho, Fim fim) = 0;
};

// Jobs through CUPS; the preview is left to the windows layer.
class SaidaCups : public SaidaRelatorio {
public:
    void imprime(const Trabalho& trabalho, Fim fim) override { m_envio.envia(trabalho, std::move(fim)); }
    EnvioCups& envio() { return m_envio; }

private:
    EnvioCups m_envio;
};

}  // namespace qx::rel
