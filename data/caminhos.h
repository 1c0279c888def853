#pragma once
// Windows-shaped paths of the settings, given their meaning on Linux:
// - data directory: any path; backslashes become '/', a leading drive letter
//   ("d:") is dropped, and it always ends with '/';
// - Unidade (the "drive"): the mount point of the file system holding the data
//   directory, ending with '/' ("/" when the path does not exist);
// - ERP root (DiretorioRaiz): the data directory up to the first path
//   component that starts with "FIRMA" (exact case), or empty;
// - C:\Tmp (any case, with what follows) → the system's temporary folder;
// - marker files are looked for in those roots without regard to case, as on
//   the stations; an empty ERP root means the root of the current directory's
//   file system, as "\desliga.qx" meant the root of the current drive.

#include <QString>

namespace qx::caminhos {

QString diretorioLocal(const QString& configurado);
QString unidade(const QString& diretorioDados);
QString diretorioRaiz(const QString& diretorioDados);
// The parent of the data directory + "PDF_TICKET/".
QString diretorioPdf(const QString& diretorioDados);
// The trailing digits of the data directory (the company number), or empty.
QString numeroEmpresa(const QString& diretorioDados);
QString mapeiaTemporario(const QString& caminhoWindows);

// The real path of name in dir found without regard to case, or empty.
QString procuraArquivo(const QString& dir, const QString& name);
// desliga.qx in the ERP root (or the current file system's root).
QString marcaDesliga(const QString& diretorioRaiz);
// \desliga.txt at the drive root: the settings window stays closed.
QString marcaBackup(const QString& unidade);
// Unidade + qx/LogoCliente.png, else .bmp; empty when neither exists.
QString logoCliente(const QString& unidade);
// qxzunq.ini in the ERP root.
QString iniErp(const QString& diretorioRaiz);

}  // namespace qx::caminhos
