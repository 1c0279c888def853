# Writes N JSON lines of varied records for the table tool tests.
import json, random, sys, datetime

n = int(sys.argv[1])
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 7
prefix = sys.argv[3] if len(sys.argv) > 3 else ""
rnd = random.Random(seed)
names = ["João Silva", "Maria Conceição", "JOSÉ ALVES", "ana lima", "Açúcar & Cia", ""]
for i in range(1, n + 1):
    d = datetime.date(2023, 1, 1) + datetime.timedelta(days=rnd.randrange(900))
    rec = {
        "CODIGO": "%s%05d" % (prefix, rnd.randrange(100000)),
        "NOME": rnd.choice(names),
        "PLACA": "%s%d%s%02d" % ("".join(rnd.choice("ABCXYZ") for _ in range(3)), rnd.randrange(10), rnd.choice("ABCDEFGHIJ"), rnd.randrange(100)),
        "DATA": None if i % 50 == 0 else d.isoformat(),
        "PESO": round(rnd.uniform(-5000, 90000), 3),
        "ATIVO": rnd.random() < 0.7,
        "OBS": "" if i % 3 == 0 else "linha %d\nsegunda linha com acentuação %s" % (i, "x" * rnd.randrange(200)),
    }
    print(json.dumps(rec, ensure_ascii=False))
