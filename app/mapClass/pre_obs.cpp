/*
 * Reads a department's pre-registered observation from one server row.
 */
#include "mapClass/pre_obs.h"

namespace {

template<typename Row>
Pre_obs readPre_obs(const Row &value)
{
    const auto &row = rules::row(value);
    // COD_OBS, OBSERVACAO and ID_DEPARTAMENTO must be strings; only CHK_ATIVO may be missing or
    // null, and it then reads as nullopt rather than as an empty text.
    return Pre_obs{
        .codObs = rules::required(row, u"COD_OBS"),
        .observacao = rules::required(row, u"OBSERVACAO"),
        .idDepartamento = rules::required(row, u"ID_DEPARTAMENTO"),
        .chkAtivo = rules::nullable(row, u"CHK_ATIVO"),
    };
}

} // namespace

Pre_obs Pre_obs::fromJson(const platform::JsonValue &value)
{
    return readPre_obs(value);
}

Pre_obs Pre_obs::fromJson(const platform::JsonRow &row)
{
    return readPre_obs(row);
}
