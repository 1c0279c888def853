#pragma once
// A number in Brazilian Portuguese words, as an amount in kilos
// ("um kilo", "vinte e sete mil e oitocentos kilos").

#include <QString>

namespace qx {

// Whole part in words; 0 gives "zero".
QString inteiroPorExtenso(qint64 valor);
// The amount with its unit "kilo"/"kilos"; a fraction is read as
// hundredths, "Centavo"/"Centavos", never reached by whole weights.
QString pesoPorExtenso(double valor);

}  // namespace qx
