"""Seed inputs for the backup reader fuzz target: a valid archive and the documents alone.

The first byte of every seed selects the code under test (0 archive, 1 manifest, 2 data, 3 JSON,
4 data read by both data decoders, 5 JSON checked by both text checks).
"""
import io
import json
import sys
import zipfile
from pathlib import Path

out = Path(sys.argv[1])
data = {
    "subjectAreas": [{"id": "sa", "name": "Medizin", "sortOrder": 0, "createdAt": "t"}],
    "decks": [{"id": "d", "name": "Anatomie", "description": "", "createdAt": "t", "subjectAreaId": "sa",
               "sortOrder": 0, "coverPath": "deck-covers/c.webp", "coverMimeType": "image/webp",
               "coverOriginalName": "c.webp"}],
    "notes": [{"id": "n", "deckId": "d", "cardType": "basic", "contentJson": "{\"front\":\"a\"}",
               "createdAt": "t", "updatedAt": "t"}],
    "cards": [{"id": "c", "deckId": "d", "front": "a", "back": "b", "createdAt": "t", "fsrsState": "{\"s\":1}",
               "nextReviewAt": None, "lastReviewAt": None, "noteId": "n", "templateKey": "basic"}],
    "reviews": [{"id": "r", "cardId": "c", "rating": 3, "reviewedAt": "t", "scheduledAt": "t", "stateBefore": 0,
                 "stateAfter": 1, "logJson": "{}"}],
    "cardMedia": [{"id": "cm", "cardId": "c", "side": "front", "relativePath": "media/a.png", "mimeType": "image/png",
                   "originalName": "a.png", "sortOrder": 0}],
    "noteMedia": [{"id": "nm", "noteId": "n", "role": "illustration", "relativePath": "a.png",
                   "mimeType": "image/png", "originalName": "a.png", "sortOrder": 0}],
}
manifest = {"format": "tavori-learn-backup", "version": 2, "appVersion": "0.1.0", "exportedAt": "2026-12-14T00:00:00Z",
            "scope": "all", "includesLearningProgress": True,
            "counts": {"subjectAreaCount": 1, "deckCount": 1, "noteCount": 1, "cardCount": 1, "reviewCount": 1,
                       "mediaCount": 2}}
manifest_text = json.dumps(manifest, indent=2).encode()
data_text = json.dumps(data, indent=2).encode()

archive = io.BytesIO()
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zf:
    zf.writestr("manifest.json", manifest_text)
    zf.writestr("data.json", data_text)
    zf.writestr("media/a.png", b"\x89PNG" * 8)
    zf.writestr(zipfile.ZipInfo("deck-covers/c.webp"), b"RIFF")
(out / "seed-archive").write_bytes(b"\x00" + archive.getvalue())
(out / "seed-manifest").write_bytes(b"\x01" + manifest_text)
(out / "seed-data").write_bytes(b"\x02" + data_text)
(out / "seed-json").write_bytes(b"\x03" + b'{"a": [1, 2.5, "x", null, true, {"b": []}]}')
(out / "seed-data-both").write_bytes(b"\x04" + data_text)
(out / "seed-json-both").write_bytes(b"\x05" + b'{"a": [1, 2.5, "x", null, true, {"b": []}]}')
