#!/usr/bin/env python3
"""Writes demo-store.json, the small store the simulator serves when no seed is given.

Run it again only to change the demo store: python3 make-demo-store.py > demo-store.json
Everything in it is invented: names, products, barcodes, pictures.
"""
import base64
import json
import random
import struct
import sys
import zlib

random.seed(1215)


def tiny_png(rgb):
    """A 12x12 picture of one colour with a light border: enough to tell categories apart."""
    size = 12
    rows = b""
    for y in range(size):
        row = b"\x00"
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            row += bytes((240, 240, 240) if edge else rgb)
        rows += row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    return base64.b64encode(png).decode()


def ean13(body12):
    digits = f"{body12:012d}"
    total = sum(int(d) * (1 if i % 2 == 0 else 3) for i, d in enumerate(digits))
    return digits + str((10 - total % 10) % 10)


FUNC_KEYS = ["COD_FUNC", "COD_LOJA", "COD_CLI", "NOME", "CODIGO_BARRAS", "FLG_TIPO_PAGAMENTO", "CHK_ATIVO",
             "DATA_NASCIMENTO", "DATA_AFASTAMENTO", "VLR_SALARIO_CARTEIRA", "VLR_SALARIO_REAL", "PERC_COMISSAO",
             "FOTO", "SEXO", "COD_CIDADE", "ID_SENHA", "COD_LOJA_1", "CODIGO", "COD_AUTORIZACAO", "SENHA",
             "FLG_ORIGEM", "CHK_EXCLUIR_ITEM", "CHK_EXCLUIR_NOTA", "CHK_CAIXA", "CHK_LIMITE_CLIENTE",
             "CHK_PRECO_PRODUTO", "CHK_EXCLUIR_REGISTROS", "CHK_SANGRIAS", "CHK_ROT_FISCAIS", "CHK_DESCONTOS",
             "CHK_FISCAL", "CHK_VENDAS", "ACESSOVESM", "CHK_RESTRICAO"]

# code, name, badge, active, sex, password, may authorise removals
EMPLOYEES = [
    (1, "MARIA APARECIDA SOUZA", "0001", "T", "F", "4321", True),
    (2, "JOSÉ CARLOS PEREIRA", "0002", "T", "M", "1111", False),
    (3, "ANA PAULA FERREIRA", "0003", "T", "F", "2222", False),
    (4, "LUCAS OLIVEIRA SANTOS", "0004", "T", "M", "3333", False),
    (5, "FERNANDA RIBEIRO LIMA", "0005", "T", "F", "5555", True),
    (7, "RAFAEL MOREIRA COSTA", "0007", "T", "M", None, False),
    (12, "JULIANA ALVES ROCHA", "0012", "T", "F", "1212", False),
    (15, "PEDRO HENRIQUE DIAS", "0015", "F", "M", "1515", False),
]


def employee(code, name, badge, active, sex, password, supervisor):
    values = {
        "COD_FUNC": str(code), "COD_LOJA": "1", "COD_CLI": None, "NOME": name, "CODIGO_BARRAS": badge,
        "FLG_TIPO_PAGAMENTO": "M", "CHK_ATIVO": active, "DATA_NASCIMENTO": f"{1970 + code}-0{1 + code % 9}-1{code % 9}",
        "DATA_AFASTAMENTO": None if active == "T" else "2025-10-31", "VLR_SALARIO_CARTEIRA": "1850.00",
        "VLR_SALARIO_REAL": "2100.00", "PERC_COMISSAO": "0.00", "FOTO": None, "SEXO": sex, "COD_CIDADE": "3550308",
        "ID_SENHA": str(100 + code), "COD_LOJA_1": "1", "CODIGO": str(code), "COD_AUTORIZACAO": "11",
        "SENHA": password, "FLG_ORIGEM": "V",
        "CHK_EXCLUIR_ITEM": "T" if supervisor else "F", "CHK_EXCLUIR_NOTA": "T" if supervisor else "F",
        "CHK_CAIXA": "T" if supervisor else "F", "CHK_LIMITE_CLIENTE": "F", "CHK_PRECO_PRODUTO": "F",
        "CHK_EXCLUIR_REGISTROS": "F", "CHK_SANGRIAS": "T" if supervisor else "F", "CHK_ROT_FISCAIS": "F",
        "CHK_DESCONTOS": "T" if supervisor else "F", "CHK_FISCAL": "F", "CHK_VENDAS": "T", "ACESSOVESM": "T",
        "CHK_RESTRICAO": "F",
    }
    return {key: values[key] for key in FUNC_KEYS}


# code, name, order, department, colour, products (name, unit, price low, price high)
CATEGORIES = [
    ("1", "PADARIA", "1", "1", (214, 160, 84), [
        ("PÃO FRANCÊS", "KG"), ("PAO DE QUEIJO", "KG"), ("PAO DOCE", "UN"), ("PAO DE FORMA CASEIRO", "UN"),
        ("BOLO DE FUBA", "UN"), ("BOLO DE CENOURA", "UN"), ("ROSCA DE COCO", "UN"), ("SONHO DE CREME", "UN"),
        ("BISNAGUINHA", "KG"), ("BROA DE MILHO", "UN"), ("CROISSANT", "UN"), ("PAO INTEGRAL", "UN")]),
    ("2", "BEBIDAS", "2", "2", (70, 130, 200), [
        ("SUCO DE LARANJA 300ML", "UN"), ("SUCO DE UVA 1L", "UN"), ("AGUA MINERAL 500ML", "UN"),
        ("AGUA COM GAS 500ML", "UN"), ("REFRIGERANTE COLA 2L", "UN"), ("REFRIGERANTE GUARANA 350ML", "UN"),
        ("CAFE COADO 200ML", "UN"), ("CAPUCCINO 200ML", "UN"), ("CHA GELADO 450ML", "UN"), ("VITAMINA DE BANANA", "UN")]),
    ("3", "FRIOS E LATICÍNIOS", "3", "3", (240, 220, 120), [
        ("QUEIJO MUSSARELA", "KG"), ("QUEIJO PRATO", "KG"), ("PRESUNTO COZIDO", "KG"), ("PEITO DE PERU", "KG"),
        ("SALAME ITALIANO", "KG"), ("MORTADELA", "KG"), ("IOGURTE NATURAL 170G", "UN"), ("REQUEIJAO 200G", "UN"),
        ("MANTEIGA 200G", "UN"), ("QUEIJO MINAS FRESCAL", "KG")]),
    ("4", "HORTIFRUTI", "4", "4", (90, 170, 80), [
        ("BANANA PRATA", "KG"), ("MAÇÃ FUJI", "KG"), ("LARANJA PERA", "KG"), ("TOMATE", "KG"), ("BATATA", "KG"),
        ("CEBOLA", "KG"), ("ALFACE CRESPA", "UN"), ("CENOURA", "KG"), ("MAMAO FORMOSA", "KG"), ("LIMAO TAHITI", "KG")]),
    ("5", "AÇOUGUE", "5", "5", (190, 60, 60), [
        ("CONTRAFILE", "KG"), ("PICANHA", "KG"), ("ALCATRA", "KG"), ("COSTELA BOVINA", "KG"), ("FRANGO INTEIRO", "KG"),
        ("COXA DE FRANGO", "KG"), ("LINGUICA TOSCANA", "KG"), ("CARNE MOIDA", "KG"), ("PERNIL SUINO", "KG")]),
    ("6", "MERCEARIA", "6", "6", (150, 110, 180), [
        ("ARROZ TIPO 1 5KG", "UN"), ("FEIJÃO CARIOCA 1KG", "UN"), ("MACARRAO ESPAGUETE 500G", "UN"),
        ("FARINHA DE TRIGO 1KG", "UN"), ("AÇÚCAR REFINADO 1KG", "UN"), ("CAFE TORRADO 500G", "UN"),
        ("OLEO DE SOJA 900ML", "UN"), ("SAL REFINADO 1KG", "UN"), ("MOLHO DE TOMATE 340G", "UN"), ("FUBA 1KG", "UN")]),
    ("7", "DOCES", "7", "1", (230, 120, 170), [
        ("BRIGADEIRO", "UN"), ("BEIJINHO", "UN"), ("PUDIM DE LEITE", "UN"), ("PACOCA", "UN"), ("QUINDIM", "UN"),
        ("PE DE MOLEQUE", "UN"), ("DOCE DE LEITE 400G", "UN"), ("GOIABADA CASCAO", "KG")]),
    ("8", "LANCHES", "8", "1", (240, 150, 60), [
        ("COXINHA DE FRANGO", "UN"), ("PASTEL DE CARNE", "UN"), ("PASTEL DE QUEIJO", "UN"), ("ESFIHA DE CARNE", "UN"),
        ("MISTO QUENTE", "UN"), ("X-SALADA", "UN"), ("EMPADA DE PALMITO", "UN"), ("KIBE", "UN"), ("ENROLADINHO DE SALSICHA", "UN")]),
]

VARIANTS = ["", " ESPECIAL", " TRADICIONAL", " DA CASA"]

OBSERVATIONS = {
    "1": ["BEM ASSADO", "POUCO ASSADO", "FATIADO", "SEM GLUTEN NA EMBALAGEM", "PARA VIAGEM"],
    "2": ["SEM GELO", "COM GELO", "SEM ACUCAR", "POUCO ACUCAR", "COM LIMAO"],
    "3": ["FATIAR FINO", "FATIAR GROSSO", "EM CUBOS", "RALADO"],
    "4": ["BEM MADURO", "VERDE", "SEPARAR EM SACOS"],
    "5": ["SEM GORDURA", "EM BIFES", "MOIDA DUAS VEZES", "PARA CHURRASCO", "TEMPERADO"],
    "6": ["EMBALAR PARA PRESENTE"],
}

CONFIG_KEYS = ["COD_CONF", "COD_LOJA", "COD_BAL", "DECIMAIS", "MOSTRA_SALDO", "OFFLINE", "FICHA", "TICKETS", "CHEQUE",
               "CARTAO", "VENDEDOR", "VALE", "CHK_TICKET", "CALCULADORA", "EXCLUSAO", "EXC_ITEM", "EXC_DELIV",
               "EXC_IT_DLV", "ID_CARTAO", "ID_TICKET", "DESCONTO_TOT", "DESCONTO_ITEM", "ACRESCIMO_TOT",
               "ACRESCIMO_ITEM", "SEM_F10", "VALE_VALOR", "DESCONTO_PZO", "MENSAGEM_CXA", "RECEBE_PRAZO",
               "LIMITE_QTDE", "SANGRIA", "PERC_VALE", "CXA_24", "CXA_24_DELIV", "PERC_PIS", "PERC_COFINS", "CMD_MIN",
               "CMD_MAX", "CMD_MIN1", "CMD_MAX1", "MULTIPLA", "SISTEMA", "MD5_M", "NFE_SERIE_B07", "NFE_MOD_B06",
               "NOTA_FIS", "NFE_ModFrete", "NFE_LOTE", "NFE_Versao_A02", "CRT_C21", "PIS", "CONFIS", "PRODUTO_UPD",
               "CHK_NAO_DESMEMBRAR_KIT", "COD_VERSAO_ESTRUTURA"]
CONFIG_VALUES = {"COD_CONF": "1", "COD_LOJA": "1", "COD_BAL": "5", "DECIMAIS": "2", "MOSTRA_SALDO": "F",
                 "OFFLINE": "F", "FICHA": "T", "TICKETS": "F", "CHEQUE": "F", "CARTAO": "T", "VENDEDOR": "T",
                 "VALE": "F", "CALCULADORA": "F", "EXCLUSAO": "T", "EXC_ITEM": "T", "DESCONTO_TOT": "T",
                 "DESCONTO_ITEM": "T", "ACRESCIMO_TOT": "T", "ACRESCIMO_ITEM": "F", "MENSAGEM_CXA": "VOLTE SEMPRE!",
                 "LIMITE_QTDE": "999", "SANGRIA": "T", "PERC_PIS": "0.65", "PERC_COFINS": "3.00", "CMD_MIN": "1",
                 "CMD_MAX": "500", "CMD_MIN1": "501", "CMD_MAX1": "999", "MULTIPLA": "F", "SISTEMA": "VESMAR",
                 "NFE_SERIE_B07": "1", "NFE_MOD_B06": "65", "NOTA_FIS": "T", "NFE_ModFrete": "9", "NFE_LOTE": "1",
                 "NFE_Versao_A02": "4.00", "CRT_C21": "1", "PRODUTO_UPD": "2025-12-01 08:00:00",
                 "CHK_NAO_DESMEMBRAR_KIT": "F", "COD_VERSAO_ESTRUTURA": "312"}


def main():
    categorias, produtos, taras, barras = [], [], [], []
    code = 100
    for cod_cat, nome, ordem, depart, colour, items in CATEGORIES:
        categorias.append({"COD_CATEGORIA": cod_cat, "DESCRICAO": nome, "ORDEM": ordem, "CHK_ATIVO": "T",
                           "IMAGEM_BASE64": tiny_png(colour)})
        for variant in VARIANTS:
            for item, unit in items:
                code += 1
                price = random.uniform(8, 89) if unit == "KG" else random.uniform(1.5, 35)
                produtos.append({
                    "COD_TIPO_PROD": 0 if random.random() < 0.7 else 4,
                    "cod_prod": str(code), "descricao": item + variant, "flg_unidade_venda": unit,
                    "vlr_preco_real": f"{price:.2f}", "codigo_barras": ean13(789100000000 + code),
                    "cod_categoria": cod_cat, "cod_depart": depart,
                    "cod_subdepart": str(int(depart) * 10 + 1 + code % 3), "cat_descricao": nome})
                if unit == "KG" and code % 3 != 0:
                    taras.append({"cod_prod": str(code), "vlr_tara": f"{random.choice([0.005, 0.010, 0.015, 0.020]):.3f}"})
                if code % 17 == 0:
                    barras.append({"CODIGO_BARRAS": ean13(780100000000 + code), "COD_PROD": str(code)})
    # Products without a category, and supplies the terminal never lists (type 1).
    for item, unit, price, tipo in [("SACOLA RETORNAVEL", "UN", "3.50", 0), ("TAXA DE ENTREGA", "UN", "7.00", 4),
                                    ("EMBALAGEM ISOPOR", "UN", "0.80", 1), ("PAPEL MANTEIGA", "UN", "0.10", 1),
                                    ("CARVAO 3KG", "UN", "22.90", 0)]:
        code += 1
        produtos.append({"COD_TIPO_PROD": tipo, "cod_prod": str(code), "descricao": item, "flg_unidade_venda": unit,
                         "vlr_preco_real": price, "codigo_barras": ean13(789100000000 + code), "cod_categoria": "",
                         "cod_depart": "6", "cod_subdepart": "61", "cat_descricao": ""})
    # One category without a picture, one inactive.
    categorias.append({"COD_CATEGORIA": "9", "DESCRICAO": "SAZONAIS", "ORDEM": "9", "CHK_ATIVO": "T", "IMAGEM_BASE64": None})
    categorias.append({"COD_CATEGORIA": "10", "DESCRICAO": "DESCONTINUADOS", "ORDEM": "10", "CHK_ATIVO": "F",
                       "IMAGEM_BASE64": tiny_png((128, 128, 128))})

    observacoes, cod_obs = [], 0
    for depart, texts in OBSERVATIONS.items():
        for text in texts:
            cod_obs += 1
            observacoes.append({"COD_OBS": str(cod_obs), "OBSERVACAO": text, "ID_DEPARTAMENTO": depart,
                                "CHK_ATIVO": "T" if cod_obs % 5 else None})
    observacoes.append({"COD_OBS": str(cod_obs + 1), "OBSERVACAO": "SEM SAL", "ID_DEPARTAMENTO": "5", "CHK_ATIVO": "F"})
    observacoes.append({"COD_OBS": str(cod_obs + 2), "OBSERVACAO": "URGENTE", "ID_DEPARTAMENTO": None, "CHK_ATIVO": "T"})

    digitais = [{"COD_FUN": str(c), "TEMPLATE": base64.b64encode(random.randbytes(96)).decode()} for c in (1, 2, 5)]

    by_code = {p["cod_prod"]: p for p in produtos}
    comandas, autonum = [], 1
    for documento, numero, mesa, hora, lines in [
        ("5001", "12", "4", "11:02:13", [("101", "0.350"), ("149", "2"), ("187", "1")]),
        ("5002", "27", "0", "11:15:40", [("233", "1.125"), ("150", "1")]),
        ("5003", "45", "9", "11:31:07", [("170", "3")]),
        ("5004", "318", "12", "11:48:55", [("289", "0.780"), ("139", "2"), ("322", "1"), ("141", "1")]),
    ]:
        itens = []
        for cod, qtde in lines:
            p = by_code[cod]
            total = float(p["vlr_preco_real"]) * float(qtde)
            itens.append({"COD_PROD": cod, "DESCRICAO": p["descricao"], "FLG_UNIDADE_VENDA": p["flg_unidade_venda"],
                          "VLR_PRECO": p["vlr_preco_real"], "AUTONUM": str(autonum), "VLR_QTDE": qtde,
                          "DOCUMENTO": documento, "NUM_COMANDA": numero, "DATA": "15/12/2025", "HORA": hora,
                          "VLR_PRECO_CMD": p["vlr_preco_real"], "ACRESCIMO": "", "MESA": mesa, "CRE": "F", "OBS": "",
                          "STS_IMP_ITENS": "S", "VLR_TOTAL": f"{total:.2f}", "COD_VEND": "2"})
            autonum += 1
        comandas.append({"DOCUMENTO": documento, "NUM_COMANDA": numero, "DATA": "15/12/2025", "HORA": hora,
                         "MESA": mesa, "CONTATO": "", "itens": itens})

    # Departments 1 to 6 carry the categories' names and the subdepartments their products use;
    # department 7 has none.
    departamentos, subdepartamentos, id_sub = [], [], 0
    for cod_cat, nome, _ordem, _depart, _colour, _items in CATEGORIES[:6]:
        departamentos.append({"COD_DEPART": cod_cat, "DESCRICAO": nome})
        for sub in sorted({p["cod_subdepart"] for p in produtos if p["cod_depart"] == cod_cat}, key=int):
            id_sub += 1
            subdepartamentos.append({"cod_depart": cod_cat, "cod_subdepart": sub,
                                     "dsc_subdepart": f"{nome} {sub[-1]}", "id_subdepartamento": str(id_sub)})
    departamentos.append({"COD_DEPART": "7", "DESCRICAO": "DIVERSOS"})

    seed = {
        "funcionarios": [employee(*e) for e in EMPLOYEES],
        "categorias": categorias,
        "produtos": produtos,
        "barrasVinculadas": barras,
        "taras": taras,
        "digitais": digitais,
        "observacoes": observacoes,
        "configuracao": [{key: CONFIG_VALUES.get(key) for key in CONFIG_KEYS}],
        "configMobile": [{"ID": "1", "CARTAO_MESA": "F", "FAIXA_INICIAL": "1", "FAIXA_FINAL": "500",
                          "IMPRIMIR_APOS_INSERIR": "T", "IMPRIMIR_AUTO": "F", "CONFIG_JSON": "", "IMPRESSAO": "1"}],
        "comandas": comandas,
        # Two kitchen printers (the kitchen's with no layout stored yet) and the general print list
        # every terminal starts with.
        "impressoras": [{"COD_IMP": "1", "DESCRICAO": "COZINHA", "PORTA_IMPRESSAO": "COZINHA-01",
                         "COLUNAS": "", "ESP_RODAPE": "", "FONTE_NOME": "", "FONTE_TAMANHO": "",
                         "FONTE_ESTILO": ""},
                        {"COD_IMP": "2", "DESCRICAO": "BAR", "PORTA_IMPRESSAO": "BAR-01",
                         "COLUNAS": "80", "ESP_RODAPE": "4", "FONTE_NOME": "Arial", "FONTE_TAMANHO": "10",
                         "FONTE_ESTILO": "Negrito"}],
        "listasImpressao": [{"COD_LISTA": "1", "DESCRICAO": "GERAL", "CHK_ATIVO": "T"}],
        # One NFC tag linked to open comanda 12.
        "cmdRfid": [{"id": 1, "serial_rfid": None, "serial_nfc": "04A1B2C3D4E5F6", "num_comanda": "12", "chk_ativo": "T"}],
        # The printers the server's Windows reports.
        "impressorasWindows": [{"nome": "COZINHA-01"}, {"nome": "BAR-01"}, {"nome": "BALCAO-01"}],
        "departamentos": departamentos,
        "subdepartamentos": subdepartamentos,
        # List 1 sends subdepartments 11 and 12 to the kitchen and department 7 to the bar.
        "roteamentoImpressao": [
            {"COD_LISTA": "1", "COD_DEPART": "1", "COD_SUBDEPART": "11", "COD_IMP": "1", "CHK_ATIVO": "T"},
            {"COD_LISTA": "1", "COD_DEPART": "1", "COD_SUBDEPART": "12", "COD_IMP": "1", "CHK_ATIVO": "T"},
            {"COD_LISTA": "1", "COD_DEPART": "7", "COD_IMP": "2", "CHK_ATIVO": "T"}],
        # What the maker's version service announces: a build newer than the demo's 1.0.0.1.
        "versaoApp": [{"APP": "ZKN", "VERSAO": "1.0.1.0"}],
    }
    json.dump(seed, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
