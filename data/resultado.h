#pragma once
// The one error style above the table engine: a function that can fail
// returns Resultado<T> (a value, or the message that says why, naming the
// file, table or record) or Resultado<void> (success, or that message).
// Nothing is kept as a "last error" and no error travels in an out-parameter.
//
//   Resultado<int> contaRegistros(...) {
//       if (!aberta) return Falha::em(arquivo, QStringLiteral("não foi possível abrir"));
//       return total;
//   }
//   auto r = contaRegistros(...);
//   if (!r) return r.falha();  // hands the same message up, whatever the value type
//   use(*r);

#include <QString>
#include <optional>
#include <utility>

namespace qx {

// The failing side of a result: implicitly becomes any Resultado<T>.
struct Falha {
    QString mensagem;

    explicit Falha(QString texto) : mensagem(std::move(texto)) {}
    // "<what>: <reason>", the form every message of the data layer takes
    // (what is a file path, a table name or "TABELA registro N").
    static Falha em(const QString& onde, const QString& motivo) {
        return Falha(onde.isEmpty() ? motivo : onde + QStringLiteral(": ") + motivo);
    }
};

template <class T>
class [[nodiscard]] Resultado {
public:
    Resultado(T valor) : m_valor(std::move(valor)) {}  // NOLINT: implicit on purpose
    Resultado(Falha falha) : m_erro(std::move(falha.mensagem)) {}

    bool ok() const { return m_valor.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T& valor() & { return *m_valor; }
    const T& valor() const& { return *m_valor; }
    T&& valor() && { return std::move(*m_valor); }
    T& operator*() & { return *m_valor; }
    const T& operator*() const& { return *m_valor; }
    T* operator->() { return &*m_valor; }
    const T* operator->() const { return &*m_valor; }
    T valorOu(T padrao) const { return m_valor ? *m_valor : std::move(padrao); }

    // Empty on success.
    const QString& erro() const { return m_erro; }
    Falha falha() const { return Falha(m_erro); }

private:
    std::optional<T> m_valor;
    QString m_erro;
};

template <>
class [[nodiscard]] Resultado<void> {
public:
    Resultado() = default;  // success
    Resultado(Falha falha) : m_ok(false), m_erro(std::move(falha.mensagem)) {}
    // Success or failure of any other result, without its value.
    template <class T>
    static Resultado de(const Resultado<T>& outro) {
        return outro ? Resultado() : Resultado(outro.falha());
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& erro() const { return m_erro; }
    Falha falha() const { return Falha(m_erro); }

private:
    bool m_ok = true;
    QString m_erro;
};

using Sucesso = Resultado<void>;

}  // namespace qx
