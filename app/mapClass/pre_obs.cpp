#include "mapClass/pre_obs.h"

Pre_obs Pre_obs::fromJson(const platform::JsonValue &value)
{
    const platform::JsonValue &row = rules::row(value);
    return Pre_obs{
        .codObs = rules::required(row, u"COD_OBS"),
        .observacao = rules::required(row, u"OBSERVACAO"),
        .idDepartamento = rules::required(row, u"ID_DEPARTAMENTO"),
        .chkAtivo = rules::nullable(row, u"CHK_ATIVO"),
    };
}
