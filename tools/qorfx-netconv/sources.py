"""The published model files behind the embedded tables: pinned npm package, file and sha256."""

TFLITE_MODELS = {
    "SegmentationSquareModel": ("@mediapipe/selfie_segmentation@0.1.1675465747", "selfie_segmentation.tflite",
                                "8d13b7fae74af625c641226813616a2117bd6bca19eb3b75574621fc08557f27"),
    "SegmentationWideModel": ("@mediapipe/selfie_segmentation@0.1.1675465747", "selfie_segmentation_landscape.tflite",
                              "4aafe6223bb8dac6fac8ca8ed56852870a33051ef3f6238822d282a109962894"),
    "FaceModel": ("@mediapipe/face_detection@0.4.1657300184", "face_detection_short_range.tflite",
                  "3bc182eb9f33925d9e58b5c8d59308a760f4adea8f282370e428c51212c26633"),
}


def fetch_tflite(symbol, cache):
    """Path of the verified model file of an embedded model, fetched into cache when needed."""
    import fetch

    package, member, sha256 = TFLITE_MODELS[symbol]
    return fetch.fetch(package, member, sha256, cache)
