"""Reads the tensors of a PyTorch checkpoint (the zip format of torch.save) without PyTorch.

The archive holds data.pkl, a pickle whose tensors refer to raw storages stored as data/<key>
entries beside it. Only the classes a state dict needs are resolved; anything else is refused.
"""

import collections
import pickle
import zipfile

import numpy as np

_STORAGE_DTYPES = {
    "FloatStorage": np.float32, "DoubleStorage": np.float64, "HalfStorage": np.float16,
    "LongStorage": np.int64, "IntStorage": np.int32, "ShortStorage": np.int16,
    "CharStorage": np.int8, "ByteStorage": np.uint8, "BoolStorage": np.bool_,
}


class _StorageType:
    def __init__(self, dtype):
        self.dtype = dtype


def _rebuild_tensor(storage, offset, size, stride, *_):
    itemsize = storage.dtype.itemsize
    if not size:
        return storage[offset].copy()
    view = np.lib.stride_tricks.as_strided(
        storage[offset:], shape=tuple(size), strides=tuple(s * itemsize for s in stride)
    )
    return np.array(view)


def _rebuild_parameter(data, *_):
    return data


class _Unpickler(pickle.Unpickler):
    def __init__(self, file, archive, prefix):
        super().__init__(file)
        self.archive = archive
        self.prefix = prefix

    def find_class(self, module, name):
        if module == "collections" and name == "OrderedDict":
            return collections.OrderedDict
        if module == "torch._utils" and name == "_rebuild_tensor_v2":
            return _rebuild_tensor
        if module == "torch._utils" and name == "_rebuild_parameter":
            return _rebuild_parameter
        if module == "torch" and name in _STORAGE_DTYPES:
            return _StorageType(_STORAGE_DTYPES[name])
        raise pickle.UnpicklingError("checkpoint refers to %s.%s, which a state dict does not need" % (module, name))

    def persistent_load(self, pid):
        kind, storage_type, key, _location, count = pid
        if kind != "storage":
            raise pickle.UnpicklingError("unknown persistent record %r" % (kind,))
        raw = self.archive.read("%sdata/%s" % (self.prefix, key))
        return np.frombuffer(raw, dtype=storage_type.dtype, count=count)


def load(path):
    """The checkpoint's top-level object with numpy arrays in place of tensors."""
    with zipfile.ZipFile(path) as archive:
        names = [n for n in archive.namelist() if n.endswith("data.pkl")]
        if len(names) != 1:
            raise ValueError("%s: not a PyTorch zip checkpoint (no single data.pkl)" % path)
        prefix = names[0][: -len("data.pkl")]
        with archive.open(names[0]) as f:
            return _Unpickler(f, archive, prefix).load()


def state_dict(path):
    """The state dict of a checkpoint: the object itself or its "state_dict" entry."""
    obj = load(path)
    for key in ("state_dict", "model_state_dict"):
        if isinstance(obj, dict) and key in obj:
            obj = obj[key]
    if not isinstance(obj, dict):
        raise ValueError("%s: no state dict inside" % path)
    return obj
