// The C API (rnnoise_create, rnnoise_process_frame, rnnoise_destroy) comes with the crate.
pub use nnnoiseless;
