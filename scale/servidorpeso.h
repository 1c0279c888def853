#pragma once
// S_Server: the weight service. Other stations push weight texts over TCP;
// each read is one message, handed to the owner, which decides whether to
// show it and whether to echo it to every client.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "data/resultado.h"

namespace qx {

class ServidorPeso : public QObject {
    Q_OBJECT
public:
    explicit ServidorPeso(QObject* parent = nullptr);
    ~ServidorPeso() override;

    // Activates the server on the port when not active; fails naming the port
    // and the reason (for port 666 without the privilege: permission).
    Sucesso ativa(quint16 porta);
    bool ativo() const { return m_server.isListening(); }
    quint16 porta() const { return m_server.serverPort(); }
    // Closes the server with every connection.
    void fecha();

    int clientes() const { return int(m_clientes.size()); }
    // Sends the bytes to every active connection, in the order they connected.
    void enviaATodos(const QByteArray& dados);

    // Bounds: one message is at most this many bytes (more in one read become
    // further messages); a client that leaves more than kMaxPendente unread
    // echoes behind is dropped.
    static constexpr qint64 kMaxMensagem = 64 * 1024;
    static constexpr qint64 kMaxPendente = 1024 * 1024;

signals:
    void mensagem(const QByteArray& mensagem);

private:
    void novaConexao();
    void leCliente(QTcpSocket* s);
    void removeCliente(QTcpSocket* s);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clientes;
};

}  // namespace qx
