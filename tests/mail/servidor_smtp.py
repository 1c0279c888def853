#!/usr/bin/env python3
"""A real SMTP server on loopback for the mail tests (aiosmtpd).

Modes: plain, starttls (STARTTLS required before MAIL and AUTH), tls (implicit TLS from the first byte).
Listens on 127.0.0.1 on a free port and prints "PORTA <n>" once ready. Every message received is parsed
with Python's own e-mail parser and written as JSON to <pasta>/<n>.json (headers decoded, the text part's
bytes as latin-1, the attachments in base64), beside the raw bytes in <n>.eml.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Gravador:
    def __init__(self, pasta, implicito):
        self.pasta = pasta
        self.implicito = implicito
        self.n = 0

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        base = os.path.join(self.pasta, "%03d" % self.n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.content)
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "autenticado": bool(session.authenticated),
            "login": (session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ""),
            # Every connection of the implicit-TLS mode is encrypted from its first byte.
            "tls": session.ssl is not None or self.implicito,
            "from_nome": msg["from"].addresses[0].display_name,
            "from_endereco": msg["from"].addresses[0].addr_spec,
            "to": [a.addr_spec for a in msg["to"].addresses],
            "subject": str(msg["subject"]),
            "date": str(msg["date"]),
            "content_type": msg.get_content_type(),
            "charset": msg.get_param("charset") or "",
            "partes": [],
        }
        for parte in msg.iter_parts():
            dados = parte.get_payload(decode=True) or b""
            info["partes"].append({
                "content_type": parte.get_content_type(),
                "charset": parte.get_content_charset() or "",
                "arquivo": parte.get_filename() or "",
                "texto": dados.decode("latin-1") if parte.get_content_maintype() == "text" else "",
                "base64": base64.b64encode(dados).decode() if parte.get_filename() else "",
            })
        tmp = base + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(tmp, base + ".json")  # the test sees the whole file or none
        return "250 OK"


def autenticador(usuario, senha):
    def confere(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == usuario
              and auth_data.password.decode() == senha)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return confere


async def principal(args):
    contexto = None
    if args.modo != "plain":
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(args.cert, args.chave)
    gravador = Gravador(args.pasta, args.modo == "tls")
    # The server library does not see the implicit-TLS transport as encrypted: it offers AUTH there itself.
    opcoes = dict(hostname="smtp.teste", auth_require_tls=args.modo != "tls", auth_required=bool(args.usuario))
    if args.usuario:
        opcoes["authenticator"] = autenticador(args.usuario, args.senha)
    if args.modo == "starttls":
        opcoes.update(tls_context=contexto, require_starttls=True)

    def fabrica():
        return SMTP(gravador, **opcoes)

    loop = asyncio.get_running_loop()
    servidor = await loop.create_server(fabrica, "127.0.0.1", 0, ssl=contexto if args.modo == "tls" else None)
    print("PORTA %d" % servidor.sockets[0].getsockname()[1], flush=True)
    # Ends with the test: when its end of the pipe closes, or after the time limit.
    leitor = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(leitor), sys.stdin)
    try:
        await asyncio.wait_for(leitor.read(), timeout=args.limite)
    except asyncio.TimeoutError:
        pass
    servidor.close()


if __name__ == "__main__":
    # The library's notes on deprecated fields and on the test modes are not the test's business.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    p = argparse.ArgumentParser()
    p.add_argument("--modo", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--chave")
    p.add_argument("--pasta", required=True)
    p.add_argument("--usuario", default="")
    p.add_argument("--senha", default="")
    p.add_argument("--limite", type=float, default=300)
    asyncio.run(principal(p.parse_args()))
