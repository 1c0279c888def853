/*
 * Wraps a QTcpServer that accepts weight clients and keeps them in m_clientes as guarded pointers.
 * Every chunk read from a client is re-emitted as mensagem, and the owner may echo it with
 * enviaATodos. A client leaves the list when it disconnects, when an error leaves it unconnected,
 * when its unsent echoes pass kMaxPendente, or all at once in fecha. Each removed socket is
 * disconnected from this object before deleteLater.
 */
#include "scale/servidorpeso.h"

namespace qx {

ServidorPeso::ServidorPeso(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ServidorPeso::novaConexao);
}

ServidorPeso::~ServidorPeso() { fecha(); }

Sucesso ServidorPeso::ativa(quint16 porta) {
    // An already listening server reports success without rebinding, even when a different port is
    // asked for.
    if (m_server.isListening()) return {};
    if (!m_server.listen(QHostAddress::Any, porta)) {
        QString motivo = m_server.errorString();
        // An access error replaces Qt's text with one that names the port and the privilege rule.
        if (m_server.serverError() == QAbstractSocket::SocketAccessError)
            motivo =
                QStringLiteral("sem permissão para usar a porta %1 (portas abaixo de 1024 exigem privilégio)")
                    .arg(porta);
        return Falha(QStringLiteral("Não foi possível ativar o serviço de peso na porta %1: %2")
                         .arg(porta)
                         .arg(motivo));
    }
    return {};
}

void ServidorPeso::fecha() {
    m_server.close();
    // The list is copied and cleared first, and each socket is disconnected from this object
    // before abort. Its disconnected handler therefore never reaches removeCliente for a socket
    // already queued for deletion.
    const auto clientes = m_clientes;
    m_clientes.clear();
    for (const auto& c : clientes) {
        if (!c) continue;
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
}

void ServidorPeso::novaConexao() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        s->setParent(this);
        // The read buffer is capped at kMaxMensagem, and the server becomes the socket's parent,
        // so the socket is freed with it.
        s->setReadBufferSize(kMaxMensagem);
        m_clientes.append(s);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { leCliente(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { removeCliente(s); });
        connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError) {
            // An error on a socket that is still connected keeps the client.
            if (s->state() != QAbstractSocket::ConnectedState) removeCliente(s);
        });
    }
}

void ServidorPeso::leCliente(QTcpSocket* s) {
    // The guard ends the loop if the handler of mensagem has deleted the socket.
    QPointer<QTcpSocket> vivo(s);
    while (vivo && vivo->bytesAvailable() > 0) {
        const QByteArray msg = vivo->read(kMaxMensagem);
        if (msg.isEmpty()) break;
        emit mensagem(msg);  // the handler may close the server, and with it this socket
    }
}

void ServidorPeso::removeCliente(QTcpSocket* s) {
    // Only a listed socket is released, so a second call, such as disconnected after
    // errorOccurred, does nothing.
    if (!m_clientes.removeOne(s)) return;
    s->disconnect(this);
    s->deleteLater();
}

void ServidorPeso::enviaATodos(const QByteArray& dados) {
    // A copy is walked because removeCliente changes m_clientes inside the loop.
    const auto clientes = m_clientes;
    for (const auto& c : clientes) {
        if (!c || c->state() != QAbstractSocket::ConnectedState) continue;
        if (c->bytesToWrite() > kMaxPendente) {
            // A peer that never reads would make us hold its echoes for ever.
            c->abort();
            removeCliente(c);
            continue;
        }
        c->write(dados);
    }
}

}  // namespace qx
